/*
 * Maps each grammar rule to a printable name, which the syntax error messages and the statement
 * builder's failure messages put into their text.
 */
#include "zarvel/fea/rule.hpp"

#include <array>

namespace zarvel::fea {

namespace {
// Indexed by the rule's underlying value, so the entries must stay in the same order as the Rule
// enumerators; a name moved out of place would print silently for the wrong rule.
constexpr std::array<std::string_view, kRuleCount> kNames = {
    "EOI",
    "WHITESPACE",
    "COMMENT",
    "integer",
    "identifier",
    "tag",
    "keyword",
    "glyph_name",
    "class_name",
    "cid",
    "script_stmt",
    "language_stmt",
    "language_keyword",
    "lookupflag_stmt",
    "lookup_flag_list",
    "lookup_flag_element",
    "table_block",
    "table_content",
    "inline_class",
    "glyph_ref",
    "glyph_class_def",
    "anchor",
    "mark_class_def",
    "anchordef_stmt",
    "glyph_unmarked",
    "glyph_marked",
    "marked_lookup_ref",
    "marked_value_pair",
    "sub_kw",
    "by_kw",
    "sub_simple",
    "sub_ignore",
    "sub_lookup_context",
    "sub_inline_context",
    "substitution",
    "value_record",
    "marked_value_sequence",
    "pos_basic",
    "pos_ignore",
    "pos_lookup_context",
    "pos_inline_context",
    "pos_cursive",
    "pos_mark_to_base",
    "pos_mark_to_mark",
    "position",
    "lookup_ref",
    "lookup_block",
    "inner_statement",
    "feature_block",
    "languagesystem",
    "statement",
    "file",
};
// Ties the table's size to the last enumerator, file; it does not check that the names themselves
// are in matching order.
static_assert(static_cast<int>(Rule::file) + 1 == kRuleCount);
}  // namespace

std::string_view rule_name(Rule rule) noexcept {
  const auto index = static_cast<std::size_t>(rule);
  // A value outside the table, such as one cast from an out-of-range integer, yields an empty view
  // instead of reading past the array.
  return index < kNames.size() ? kNames[index] : std::string_view{};
}

}  // namespace zarvel::fea
