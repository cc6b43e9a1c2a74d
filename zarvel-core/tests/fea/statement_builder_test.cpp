/*
 * Checks the statement builder against model statements. Each text case is first parsed under the
 * inner_statement entry rule, then parse_statement turns the top match into an optional Statement,
 * which is compared with the expected value and its kind() number. Error cases take the same path
 * but expect a Parse error whose payload quotes the offending number with its line and column.
 * Hand-built trees from HandTree reach shapes the grammar does not yield, checking each guard
 * message or the empty result. Further tests cover parse_glyph_ref, parse_mark_class_def and the
 * trace lines written through a TraceWriter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree_dump.hpp"
#include "zarvel/fea/statement_builder.hpp"

namespace zarvel::fea {
namespace {

using testing::Hand;
using testing::HandTree;
using testing::leaf;
using testing::node;
using testing::parse;

// One row for BuildStatement; name becomes the gtest name suffix, so it must be unique within its
// instantiation.
struct BuildCase {
  std::string name;
  std::string text;  // one inner statement
  Statement expected;
  // Number that kind() of the built statement must return, checked apart from equality with
  // expected.
  int kind;
};

class BuildStatement : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildStatement, GivesTheModelStatement) {
  const BuildCase& c = GetParam();
  const auto parsed = parse(Rule::inner_statement, c.text);
  // The error text is streamed only when the assertion fails, so error() is read only for a failed
  // parse.
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  const auto built = parse_statement(parsed.top());
  ASSERT_TRUE(built.ok()) << built.error().display();
  // A successful build may still hold no statement, as BuilderGuard shows, so the optional is
  // checked before it is dereferenced.
  ASSERT_TRUE(built.value().has_value());
  EXPECT_EQ(*built.value(), c.expected);
  EXPECT_EQ(built.value()->kind(), c.kind);
}

using G = List<GlyphList>;

// Inside an inline class, runs of whitespace collapse to one space and comments drop out, so "[a #
// x\n b]" yields the single text "[a b]". Each G group lists the glyphs before the marks, the
// marked glyphs (one inner list per mark), then the glyphs after. A lookup per mark gives one
// ByLookups entry each, duplicates kept.
INSTANTIATE_TEST_SUITE_P(
    Substitutions, BuildStatement,
    ::testing::Values(
        BuildCase{"Ligature", "sub a b by c;", SimpleSubstitution{{"a", "b"}, {"c"}}, 2},
        BuildCase{"Multiple", "sub a by b c;", SimpleSubstitution{{"a"}, {"b", "c"}}, 2},
        BuildCase{"InlineClassIsOneText", "sub [a   b] by c;", SimpleSubstitution{{"[a b]"}, {"c"}}, 2},
        BuildCase{"InlineClassDropsComments", "sub [a # x\n b] by \\12 @X;",
                  SimpleSubstitution{{"[a b]"}, {"\\12", "@X"}}, 2},
        BuildCase{"IgnoreSub", "ignore sub a b' c;", Ignore{G{{"a"}}, G{{"b"}}, G{{"c"}}, false}, 5},
        BuildCase{"IgnoreSubTwoMarks", "ignore sub a b' c' d;",
                  Ignore{G{{"a"}}, G{{"b"}, {"c"}}, G{{"d"}}, false}, 5},
        BuildCase{"InlineContext", "sub a b' c' d by e f;",
                  ContextSubstitution{ByGlyphs{{"e", "f"}}, G{{"a"}}, G{{"b"}, {"c"}}, G{{"d"}}}, 0},
        BuildCase{"LookupContext", "sub a b' lookup X c' lookup X d;",
                  ContextSubstitution{ByLookups{{"X", "X"}}, G{{"a"}}, G{{"b"}, {"c"}}, G{{"d"}}}, 1},
        BuildCase{"ContextWithoutBacktrack", "sub @A' lookup L1 [x y];",
                  ContextSubstitution{ByLookups{{"L1"}}, G{}, G{{"@A"}}, G{{"[x y]"}}}, 1},
        BuildCase{"LongKeyword", "substitute f i by f_i;", SimpleSubstitution{{"f", "i"}, {"f_i"}}, 2}),
    [](const auto& test) { return test.param.name; });

// A bare number becomes the third of four values: "pos a b 50;" gives {0, 0, 50, 0}. A too-large
// bare number such as 99999999999 is no error and gives {0, 0, 0, 0}, while -2147483648 is kept.
// In a record, a too-large value is skipped and the rest shift left with zero fill, so <1
// 99999999999 3 4> gives {1, 3, 4, 0}. Cursive glyph text keeps its source spacing, unlike the
// substitution inline classes above.
INSTANTIATE_TEST_SUITE_P(
    Positionings, BuildStatement,
    ::testing::Values(
        BuildCase{"BareNumberIsAdvance", "pos a b 50;", SimplePosition{{"a", "b"}, {{0, 0, 50, 0}}}, 6},
        BuildCase{"LongKeyword", "position a 10;", SimplePosition{{"a"}, {{0, 0, 10, 0}}}, 6},
        BuildCase{"BareNumberTooLarge", "pos a 99999999999;", SimplePosition{{"a"}, {{0, 0, 0, 0}}}, 6},
        BuildCase{"BareNumberLimits", "pos a -2147483648;", SimplePosition{{"a"}, {{0, 0, -2147483648, 0}}}, 6},
        BuildCase{"Record", "pos @A <1 -2 3 4>;", SimplePosition{{"@A"}, {{1, -2, 3, 4}}}, 6},
        BuildCase{"RecordSkipsTooLarge", "pos a <1 99999999999 3 4>;", SimplePosition{{"a"}, {{1, 3, 4, 0}}}, 6},
        BuildCase{"IgnorePos", "ignore pos a b' c;", Ignore{G{{"a"}}, G{{"b"}}, G{{"c"}}, true}, 5},
        BuildCase{"LookupContext", "pos a' lookup L1 b;",
                  ContextPosition{G{}, {ContextItem{{"a"}, ItemLookup{"L1"}}}, G{{"b"}}}, 4},
        BuildCase{"InlineContext", "pos x a' <0 0 10 0> b' <0 0 20 0> c;",
                  ContextPosition{G{{"x"}},
                                  {ContextItem{{"a"}, ValueRecord{0, 0, 10, 0}},
                                   ContextItem{{"b"}, ValueRecord{0, 0, 20, 0}}},
                                  G{{"c"}}},
                  4},
        BuildCase{"CursiveKeepsSourceSpacing", "pos cursive [a   b] <anchor 0 0> <anchor 500 -1>;",
                  CursivePosition{"[a   b]", {0, 0}, {500, -1}}, 9},
        BuildCase{"AnchorLimits", "pos cursive a <anchor -32768 32767> <anchor 0 0>;",
                  CursivePosition{"a", {-32768, 32767}, {0, 0}}, 9},
        BuildCase{"MarkToBase", "pos base a <anchor 0 0> mark @TOP <anchor 0 10> mark @BOTTOM;",
                  MarkToBase{"a", {{{0, 0}, "@TOP"}, {{0, 10}, "@BOTTOM"}}}, 10},
        BuildCase{"MarkToMark", "pos mark [acute grave] <anchor 0 10> mark @TOP;",
                  MarkToMark{"[acute grave]", {{{0, 10}, "@TOP"}}}, 11}),
    [](const auto& test) { return test.param.name; });

// "lookupflag;" has no value, so it is read as a lookup reference named flag. Flag words stay as
// one text with inner spacing, and a single word keeps the space before ';'. A language tag keeps
// its trailing space when a keyword follows ("TRK " before exclude_dflt) but not before ';'.
INSTANTIATE_TEST_SUITE_P(
    Others, BuildStatement,
    ::testing::Values(
        BuildCase{"LookupReference", "lookup L1;", LookupReference{"L1"}, 7},
        BuildCase{"LookupflagWordIsReference", "lookupflag;", LookupReference{"flag"}, 7},
        BuildCase{"MarkClass", "markClass [a  b] <anchor 1 -2> @M;", MarkClass{{{"a", "b"}, "@M", {1, -2}}}, 8},
        BuildCase{"LookupflagNumber", "lookupflag 0;", LookupFlag{LookupFlagNumber{0}}, 12},
        BuildCase{"LookupflagWordsAsWritten", "lookupflag RightToLeft  IgnoreMarks;",
                  LookupFlag{LookupFlagFlags{"RightToLeft  IgnoreMarks"}}, 12},
        BuildCase{"LookupflagSingleWordKeepsTrivia", "lookupflag IgnoreMarks ;",
                  LookupFlag{LookupFlagFlags{"IgnoreMarks "}}, 12},
        BuildCase{"Script", "script latn;", Script{"latn"}, 13},
        BuildCase{"LanguageKeywordLeavesTagSpace", "language TRK exclude_dflt;", Language{"TRK "}, 14},
        BuildCase{"LanguageAlone", "language TRK;", Language{"TRK"}, 14},
        BuildCase{"LanguageFourLetters", "language DEU required;", Language{"DEU "}, 14}),
    [](const auto& test) { return test.param.name; });

// message is the expected payload, quoting the number as written with its 1-based line and column.
struct TextErrorCase {
  std::string name;
  std::string text;
  std::string message;
};

class BuildError : public ::testing::TestWithParam<TextErrorCase> {};

TEST_P(BuildError, ReportsTheNumberItself) {
  const TextErrorCase& c = GetParam();
  const auto parsed = parse(Rule::inner_statement, c.text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  const auto built = parse_statement(parsed.top());
  ASSERT_FALSE(built.ok());
  // The payload lacks the "Parse error: " prefix that display() shows in BuilderGuard.
  EXPECT_EQ(built.error().kind(), CoreError::Kind::Parse);
  EXPECT_EQ(built.error().payload(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, BuildError,
    ::testing::Values(
        TextErrorCase{"AnchorX", "pos cursive a <anchor 40000 0> <anchor 0 0>;",
                      "Invalid X coordinate '40000' at line 1, col 23"},
        TextErrorCase{"AnchorYOnLaterLine", "pos cursive a\n  <anchor 1 -32769> <anchor 0 0>;",
                      "Invalid Y coordinate '-32769' at line 2, col 13"},
        TextErrorCase{"ExitAnchor", "pos cursive a <anchor 0 0> <anchor 1 99999999999>;",
                      "Invalid Y coordinate '99999999999' at line 1, col 38"},
        TextErrorCase{"MarkToBaseAnchor", "pos base a <anchor 32768 0> mark @T;",
                      "Invalid X coordinate '32768' at line 1, col 20"},
        TextErrorCase{"MarkClassAnchor", "markClass [a] <anchor 0 70000> @M;",
                      "Invalid Y coordinate '70000' at line 1, col 25"},
        TextErrorCase{"LookupflagTooLarge", "lookupflag 2147483648;",
                      "Invalid lookupflag value '2147483648' at line 1, col 12"}),
    [](const auto& test) { return test.param.name; });

// tree is a hand-made shape; when message is set, the failure's display() must be that text after
// the "Parse error: " prefix.
struct GuardCase {
  std::string name;
  Hand tree;
  std::optional<std::string> message;  // nullopt: no statement
};

class BuilderGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(BuilderGuard, AnswersTreesOfOtherShapes) {
  const GuardCase& c = GetParam();
  const HandTree tree(c.tree);
  const auto built = parse_statement(tree.root());
  if (c.message) {
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().display(), "Parse error: " + *c.message);
  } else {
    ASSERT_TRUE(built.ok()) << built.error().display();
    EXPECT_FALSE(built.value().has_value());
  }
}

// These helpers reproduce the parser's nesting: inner_statement holds the kind node (substitution
// or position), which holds one form.
Hand inner(Hand proper) { return node(Rule::inner_statement, {std::move(proper)}); }
Hand sub(Hand form) { return inner(node(Rule::substitution, {std::move(form)})); }
Hand pos(Hand form) { return inner(node(Rule::position, {std::move(form)})); }
Hand glyph(const char* name) { return node(Rule::glyph_ref, {leaf(Rule::glyph_name, name)}); }
// X comes first, then Y, both as integer leaf text.
Hand anchor(const char* x, const char* y) {
  return node(Rule::anchor, {leaf(Rule::integer, x), leaf(Rule::integer, y)});
}

// A statement node without children fails as Empty statement. A child of another rule, or a
// lookupflag_stmt holding a tag or nothing, gives no statement and no error. Cursive checks glyph,
// entry, then exit anchor in that order. With two bad glyph children, only the first one's message
// is reported.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BuilderGuard,
    ::testing::Values(
        GuardCase{"EmptyStatement", leaf(Rule::inner_statement, "x"), "Empty statement"},
        GuardCase{"OtherStatementRule", inner(leaf(Rule::tag, "x")), std::nullopt},
        GuardCase{"LookupflagOfOtherRule", inner(node(Rule::lookupflag_stmt, {leaf(Rule::tag, "x")})), std::nullopt},
        GuardCase{"LookupflagWithoutValue", inner(leaf(Rule::lookupflag_stmt, "lookupflag")), std::nullopt},
        GuardCase{"LookupRefWithoutName", inner(leaf(Rule::lookup_ref, "lookup")), "Missing lookup name"},
        GuardCase{"EmptySubstitution", inner(leaf(Rule::substitution, "sub")), "Empty substitution"},
        GuardCase{"UnknownSubstitution", sub(leaf(Rule::pos_basic, "x")), "Unknown substitution type: pos_basic"},
        GuardCase{"SubLookupWithoutName",
                  sub(node(Rule::sub_lookup_context, {node(Rule::marked_lookup_ref, {glyph("a")})})),
                  "Missing lookup name"},
        GuardCase{"EmptyPosition", inner(leaf(Rule::position, "pos")), "Empty position"},
        GuardCase{"UnknownPosition", pos(leaf(Rule::sub_simple, "x")), "Unknown position type: sub_simple"},
        GuardCase{"PosLookupWithoutName",
                  pos(node(Rule::pos_lookup_context, {node(Rule::marked_lookup_ref, {glyph("a")})})),
                  "Missing lookup name in pos"},
        GuardCase{"CursiveWithoutGlyph", pos(leaf(Rule::pos_cursive, "x")), "Missing glyph in cursive pos"},
        GuardCase{"CursiveWithoutEntry", pos(node(Rule::pos_cursive, {glyph("a")})), "Missing entry anchor"},
        GuardCase{"CursiveWithoutExit", pos(node(Rule::pos_cursive, {glyph("a"), anchor("1", "2")})),
                  "Missing exit anchor"},
        GuardCase{"BaseWithoutGlyph", pos(leaf(Rule::pos_mark_to_base, "x")), "Missing base glyph"},
        GuardCase{"BaseAnchorLast", pos(node(Rule::pos_mark_to_base, {glyph("a"), anchor("1", "2")})),
                  "Missing mark class"},
        GuardCase{"MarkWithoutGlyph", pos(leaf(Rule::pos_mark_to_mark, "x")), "Missing base mark glyph"},
        GuardCase{"MarkAnchorLast", pos(node(Rule::pos_mark_to_mark, {glyph("a"), anchor("1", "2")})),
                  "Missing mark class in pos mark"},
        GuardCase{"MarkClassWithoutAnchor",
                  inner(node(Rule::mark_class_def,
                             {node(Rule::inline_class, {leaf(Rule::glyph_name, "a")}), leaf(Rule::class_name, "@M")})),
                  "Missing anchor in mark class"},
        GuardCase{"AnchorWithoutNumbers", pos(node(Rule::pos_cursive, {glyph("a"), leaf(Rule::anchor, "<>")})),
                  "Missing X coordinate in anchor at line 1, col 3"},
        GuardCase{"AnchorWithOneNumber",
                  pos(node(Rule::pos_cursive, {glyph("a"), node(Rule::anchor, {leaf(Rule::integer, "1")})})),
                  "Missing Y coordinate in anchor at line 1, col 3"},
        GuardCase{"EmptyGlyphRef", sub(node(Rule::sub_simple, {node(Rule::glyph_unmarked, {leaf(Rule::glyph_ref, "")})})),
                  "Empty glyph ref"},
        GuardCase{"GlyphOfOtherRule",
                  sub(node(Rule::sub_simple, {node(Rule::glyph_unmarked, {leaf(Rule::integer, "1")})})),
                  "Expected glyph_ref or glyph_ref_unmarked, got integer"},
        GuardCase{"FirstFailingChildDecides",
                  pos(node(Rule::pos_basic, {node(Rule::glyph_unmarked, {leaf(Rule::tag, "t")}),
                                             node(Rule::glyph_unmarked, {leaf(Rule::integer, "1")})})),
                  "Expected glyph_ref or glyph_ref_unmarked, got tag"}),
    [](const auto& test) { return test.param.name; });

// Name, class name, cid, inline class, glyph_ref and glyph_unmarked matches are accepted. An
// inline class is rewritten with single spaces and no comments or edge spaces, and glyph_unmarked
// loses its trailing trivia. A marked glyph or an anchor fails with its rule name in the payload.
TEST(ParseGlyphRef, AcceptsReferenceRulesOnly) {
  struct Case {
    Rule entry;
    std::string text;
    std::string result;  // the glyph text, or the error payload
    bool ok;
  };
  const std::vector<Case> cases = {
      {Rule::glyph_name, "\\markA", "\\markA", true},
      {Rule::class_name, "@A.sc", "@A.sc", true},
      {Rule::cid, "\\0012", "\\0012", true},
      {Rule::inline_class, "[ a\n\tb #c\n c ]", "[a b c]", true},
      {Rule::glyph_ref, "[a  b]", "[a b]", true},
      {Rule::glyph_unmarked, "@A  ", "@A", true},
      {Rule::glyph_marked, "a'", "Expected glyph_ref or glyph_ref_unmarked, got glyph_marked", false},
      {Rule::anchor, "<anchor 1 2>", "Expected glyph_ref or glyph_ref_unmarked, got anchor", false},
  };
  // Rows run in one loop, so each assertion streams c.text to name the failing row.
  for (const Case& c : cases) {
    const auto parsed = parse(c.entry, c.text);
    ASSERT_TRUE(parsed.ok()) << c.text;
    const auto glyph = parse_glyph_ref(parsed.top());
    ASSERT_EQ(glyph.ok(), c.ok) << c.text;
    EXPECT_EQ(c.ok ? glyph.value() : glyph.error().payload(), c.result);
  }
}

// The inline class becomes separate glyph items, keeping the backslash on \grave, and the anchor
// is read as X 0, Y -500.
TEST(ParseMarkClassDef, KeepsItemsApart) {
  const auto parsed = parse(Rule::mark_class_def, "markClass [acute  \\grave] <anchor 0 -500> @TOP;");
  ASSERT_TRUE(parsed.ok());
  const auto def = parse_mark_class_def(parsed.top());
  ASSERT_TRUE(def.ok());
  EXPECT_EQ(def.value(), (MarkClassDef{{"acute", "\\grave"}, "@TOP", {0, -500}}));
}

// Only substitution forms write a line: the pos and lookup inputs add nothing. Each line names the
// chosen form and the form's matched text, one newline-ended line per call, collected in call
// order.
TEST(TraceLine, WrittenOncePerSubstitutionBeforeBuilding) {
  std::string written;
  const TraceWriter collect = [&](std::string_view lines) { written += lines; };
  for (const char* text : {"sub a by b;", "pos a 10;", "ignore sub a' b;", "lookup L;", "sub x a' by b;"}) {
    const auto parsed = parse(Rule::inner_statement, text);
    ASSERT_TRUE(parsed.ok()) << text;
    ASSERT_TRUE(parse_statement(parsed.top(), collect).ok());
  }
  // A form the builder refuses is still traced first.
  const HandTree refused(sub(leaf(Rule::pos_basic, "pos a 1;")));
  // The refused tree's form text comes from its leaf, "pos a 1;", which the last expected line
  // quotes.
  EXPECT_FALSE(parse_statement(refused.root(), collect).ok());
  EXPECT_EQ(written,
            "Matched substitution rule: sub_simple for input: sub a by b;\n"
            "Matched substitution rule: sub_ignore for input: ignore sub a' b;\n"
            "Matched substitution rule: sub_inline_context for input: sub x a' by b;\n"
            "Matched substitution rule: pos_basic for input: pos a 1;\n");
}

}  // namespace
}  // namespace zarvel::fea
