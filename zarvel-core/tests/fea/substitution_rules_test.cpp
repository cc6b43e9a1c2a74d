/*
 * Checks which form rule the grammar picks for a substitution or position statement, and what
 * children that form holds. Each inner statement match has one child for the statement kind, which
 * in turn must have exactly one form child whose text is the whole statement. children() lists
 * that form's children as rule'text'. RejectedStatement wraps each bad form in a feature block and
 * expects the whole file to fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "tree_dump.hpp"

namespace zarvel::fea {
namespace {

using testing::children;
using testing::dump;
using testing::parse;

struct FormCase {
  std::string name;
  std::string text;      // one inner statement
  Rule form;             // the rule of the form taken
  std::string children;  // the form's children as rule'text'
};

class StatementForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(StatementForm, TakesTheFormWithItsChildren) {
  const FormCase& c = GetParam();
  const auto parsed = parse(Rule::inner_statement, c.text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  const RuleMatch inner = parsed.top();
  // The inner match must span the text exactly, ';' included.
  ASSERT_EQ(inner.text(), c.text);
  const auto kind = inner.child_list();
  ASSERT_EQ(kind.size(), 1U);
  const auto form = kind[0].child_list();
  // A failure here dumps the kind node to show which children it got.
  ASSERT_EQ(form.size(), 1U) << dump(kind[0]);
  // Rules are compared by rule_name, so a mismatch reports readable names.
  EXPECT_EQ(rule_name(form[0].rule()), rule_name(c.form));
  // The form's text includes the keyword and the ';', since it equals the whole statement.
  EXPECT_EQ(form[0].text(), c.text);
  EXPECT_EQ(children(form[0]), c.children);
}

// Only sub_simple keeps its keyword children sub_kw and by_kw. glyph_unmarked runs over the trivia
// after it, even a comment ("a # x\n"), while glyph_ref does not. An apostrophe after a space
// still marks the glyph, so "sub a ' by b;" is an inline context. A lookup after a mark selects
// sub_lookup_context, and a by clause after marks selects sub_inline_context.
INSTANTIATE_TEST_SUITE_P(
    Substitutions, StatementForm,
    ::testing::Values(
        FormCase{"Simple", "sub a by b;", Rule::sub_simple, "sub_kw'sub' glyph_unmarked'a ' by_kw'by' glyph_ref'b'"},
        FormCase{"Ligature", "sub f i by f_i;", Rule::sub_simple,
                 "sub_kw'sub' glyph_unmarked'f ' glyph_unmarked'i ' by_kw'by' glyph_ref'f_i'"},
        FormCase{"Multiple", "sub @A by \\12 [b c];", Rule::sub_simple,
                 "sub_kw'sub' glyph_unmarked'@A ' by_kw'by' glyph_ref'\\12' glyph_ref'[b c]'"},
        FormCase{"UnmarkedRunsOverComment", "sub a # x\nby b;", Rule::sub_simple,
                 "sub_kw'sub' glyph_unmarked'a # x\n' by_kw'by' glyph_ref'b'"},
        FormCase{"LookupContext", "sub a' lookup L1 b;", Rule::sub_lookup_context,
                 "marked_lookup_ref'a' lookup L1' glyph_unmarked'b'"},
        FormCase{"InlineContext", "sub x a' b' y by c;", Rule::sub_inline_context,
                 "glyph_unmarked'x ' glyph_marked'a'' glyph_marked'b'' glyph_unmarked'y ' glyph_ref'c'"},
        FormCase{"SpacedApostrophe", "sub a ' by b;", Rule::sub_inline_context, "glyph_marked'a '' glyph_ref'b'"},
        FormCase{"IgnoreSub", "ignore sub a b' c;", Rule::sub_ignore,
                 "glyph_unmarked'a ' glyph_marked'b'' glyph_unmarked'c'"},
        // the spelled-out keyword takes the same forms, never "sub" and a glyph named "stitute"
        FormCase{"LongKeyword", "substitute a by b;", Rule::sub_simple,
                 "sub_kw'substitute' glyph_unmarked'a ' by_kw'by' glyph_ref'b'"},
        FormCase{"LongKeywordLookupContext", "substitute a' lookup L1 b;", Rule::sub_lookup_context,
                 "marked_lookup_ref'a' lookup L1' glyph_unmarked'b'"},
        FormCase{"LongKeywordInlineContext", "substitute a' by b;", Rule::sub_inline_context,
                 "glyph_marked'a'' glyph_ref'b'"},
        FormCase{"LongKeywordIgnore", "ignore substitute a b' c;", Rule::sub_ignore,
                 "glyph_unmarked'a ' glyph_marked'b'' glyph_unmarked'c'"}),
    [](const auto& test) { return test.param.name; });

// Keywords cursive, base and mark choose the anchor forms, whose glyph is a glyph_ref with no
// trailing space. A value record after a mark chooses pos_inline_context. Unmarked glyphs ending
// in a number or value record choose pos_basic.
INSTANTIATE_TEST_SUITE_P(
    Positionings, StatementForm,
    ::testing::Values(
        FormCase{"IgnorePos", "ignore pos a b' c;", Rule::pos_ignore,
                 "glyph_unmarked'a ' glyph_marked'b'' glyph_unmarked'c'"},
        FormCase{"LookupContext", "pos a' lookup L1 b' lookup L2;", Rule::pos_lookup_context,
                 "marked_lookup_ref'a' lookup L1' marked_lookup_ref'b' lookup L2'"},
        FormCase{"InlineContext", "pos a' <0 0 10 0> b' <0 0 20 0> c;", Rule::pos_inline_context,
                 "marked_value_pair'a' <0 0 10 0>' marked_value_pair'b' <0 0 20 0>' glyph_unmarked'c'"},
        FormCase{"Cursive", "pos cursive a <anchor 0 0> <anchor 500 0>;", Rule::pos_cursive,
                 "glyph_ref'a' anchor'<anchor 0 0>' anchor'<anchor 500 0>'"},
        FormCase{"MarkToBase", "pos base a <anchor 0 0> mark @TOP <anchor 0 10> mark @BOTTOM;",
                 Rule::pos_mark_to_base,
                 "glyph_ref'a' anchor'<anchor 0 0>' class_name'@TOP' anchor'<anchor 0 10>' class_name'@BOTTOM'"},
        FormCase{"MarkToMark", "pos mark acute <anchor 0 10> mark @TOP;", Rule::pos_mark_to_mark,
                 "glyph_ref'acute' anchor'<anchor 0 10>' class_name'@TOP'"},
        FormCase{"BasicNumber", "pos a -50;", Rule::pos_basic, "glyph_unmarked'a ' integer'-50'"},
        FormCase{"BasicPairNumber", "pos a b -50;", Rule::pos_basic,
                 "glyph_unmarked'a ' glyph_unmarked'b ' integer'-50'"},
        FormCase{"BasicRecord", "pos @A @B <0 0 20 0>;", Rule::pos_basic,
                 "glyph_unmarked'@A ' glyph_unmarked'@B ' value_record'<0 0 20 0>'"},
        FormCase{"LongKeyword", "position a 10;", Rule::pos_basic, "glyph_unmarked'a ' integer'10'"},
        FormCase{"LongKeywordIgnore", "ignore position a' b;", Rule::pos_ignore,
                 "glyph_marked'a'' glyph_unmarked'b'"},
        FormCase{"LongKeywordLookupContext", "position a' lookup L1;", Rule::pos_lookup_context,
                 "marked_lookup_ref'a' lookup L1'"},
        FormCase{"LongKeywordInlineContext", "position a' <0 0 10 0>;", Rule::pos_inline_context,
                 "marked_value_pair'a' <0 0 10 0>'"},
        FormCase{"LongKeywordCursive", "position cursive a <anchor 0 0> <anchor 5 0>;", Rule::pos_cursive,
                 "glyph_ref'a' anchor'<anchor 0 0>' anchor'<anchor 5 0>'"},
        FormCase{"LongKeywordMarkToBase", "position base a <anchor 0 0> mark @TOP;", Rule::pos_mark_to_base,
                 "glyph_ref'a' anchor'<anchor 0 0>' class_name'@TOP'"},
        FormCase{"LongKeywordMarkToMark", "position mark a <anchor 0 0> mark @TOP;", Rule::pos_mark_to_mark,
                 "glyph_ref'a' anchor'<anchor 0 0>' class_name'@TOP'"}),
    [](const auto& test) { return test.param.name; });

// The unlimited dump splits a marked lookup reference into glyph_ref and identifier. The
// glyph_unmarked match over "[a  b]  x" stops before x, keeping its two trailing spaces, while its
// glyph_ref keeps the inner spacing.
TEST(StatementForm, MarkedItemsCarryTheirParts) {
  const auto lookup = parse(Rule::marked_lookup_ref, "a ' lookup L1");
  ASSERT_TRUE(lookup.ok());
  EXPECT_EQ(dump(lookup.top()), "marked_lookup_ref'a ' lookup L1'(glyph_ref'a'(glyph_name'a') identifier'L1')");
  const auto value = parse(Rule::marked_value_pair, "a'<1 2 3 4>");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(dump(value.top(), 1), "marked_value_pair'a'<1 2 3 4>'(glyph_ref'a' value_record'<1 2 3 4>')");
  const auto unmarked = parse(Rule::glyph_unmarked, "[a  b]  x");
  ASSERT_TRUE(unmarked.ok());
  EXPECT_EQ(dump(unmarked.top(), 1), "glyph_unmarked'[a  b]  '(glyph_ref'[a  b]')");
}

struct RejectCase {
  std::string name;
  std::string text;
};

class RejectedStatement : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectedStatement, IsASyntaxError) {
  // Rows are block statements, so each is wrapped in a feature block and parsed as a file.
  const std::string text = "feature liga { " + GetParam().text + " } liga;";
  const auto parsed = parse(Rule::file, text);
  // The dump is streamed only when the parse wrongly succeeds, showing four levels of the tree it
  // matched.
  EXPECT_FALSE(parsed.ok()) << dump(parsed.top(), 4);
}

// Marked glyphs must be contiguous, and in a lookup context every mark needs its own lookup.
// ignore takes one sequence, not a list. A basic pos needs a value after its last glyph and none
// between glyphs. Malformed cursive or base statements do not fall back to pos_basic, in either
// keyword spelling.
INSTANTIATE_TEST_SUITE_P(
    Forms, RejectedStatement,
    ::testing::Values(RejectCase{"MarksNotContiguous", "sub a' b c' by d;"},
                      RejectCase{"LookupMarksNotContiguous", "pos a' lookup L1 b c' lookup L2;"},
                      RejectCase{"LookupMissingOnSecondMark", "sub a' b' lookup L;"},
                      RejectCase{"IgnoreWithList", "ignore sub a' b, c' d;"},
                      RejectCase{"SimpleWithoutReplacement", "sub a by;"},
                      RejectCase{"SimpleWithoutInput", "sub by b;"},
                      RejectCase{"BareNumberAfterMark", "pos a' 10 b;"},
                      RejectCase{"ValueBetweenGlyphs", "pos a 10 b 20;"},
                      RejectCase{"BasicWithoutValue", "pos a b;"},
                      RejectCase{"MalformedCursiveIsNotBasic", "pos cursive a 10;"},
                      RejectCase{"MalformedBaseIsNotBasic", "pos base a 10;"},
                      RejectCase{"MarkToBaseWithoutGroup", "pos base a;"},
                      RejectCase{"MarkGroupWithoutMarkWord", "pos base a <anchor 0 0> @TOP;"},
                      RejectCase{"MarkPrefixBlocksBasic", "pos markA 10;"},
                      RejectCase{"MalformedLongCursiveIsNotBasic", "position cursive a 10;"},
                      RejectCase{"SemicolonMissing", "sub a' by b"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace zarvel::fea
