#pragma once
// Identifiers of the feature-file grammar rules. Numbers are stable: they order error reports.
#include <cstdint>
#include <string_view>

namespace zarvel::fea {

enum class Rule : std::uint8_t {
  EOI = 0,
  WHITESPACE,
  COMMENT,
  integer,
  identifier,
  tag,
  keyword,
  glyph_name,
  class_name,
  cid,
  script_stmt,
  language_stmt,
  language_keyword,
  lookupflag_stmt,
  lookup_flag_list,
  lookup_flag_element,
  table_block,
  table_content,
  inline_class,
  glyph_ref,
  glyph_class_def,
  anchor,
  mark_class_def,
  anchordef_stmt,
  glyph_unmarked,
  glyph_marked,
  marked_lookup_ref,
  marked_value_pair,
  sub_kw,
  by_kw,
  sub_simple,
  sub_ignore,
  sub_lookup_context,
  sub_inline_context,
  substitution,
  value_record,
  marked_value_sequence,  // an identifier only: no rule uses it
  pos_basic,
  pos_ignore,
  pos_lookup_context,
  pos_inline_context,
  pos_cursive,
  pos_mark_to_base,
  pos_mark_to_mark,
  position,
  lookup_ref,
  lookup_block,
  inner_statement,
  feature_block,
  languagesystem,
  statement,
  file,
};

inline constexpr int kRuleCount = 52;

// The identifier exactly as error texts and builder messages print it.
std::string_view rule_name(Rule rule) noexcept;

}  // namespace zarvel::fea
