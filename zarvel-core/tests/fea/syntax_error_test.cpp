/*
 * Tests how a failed parse becomes a SyntaxError: the numbers and names of the Rule values, the
 * six-line text with its pointer, the position, line and column fields, and the message built from
 * the expected and unexpected rule lists. Each parameterized case parses a whole input through
 * testing::parse with Rule::file as the entry rule and compares the complete rendered text. That
 * one comparison covers the margin width, column counting and wording together. The last tests
 * call syntax_error_message and SyntaxError::make directly, without the parser, to check how lists
 * are joined, sorted and deduplicated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree_dump.hpp"
#include "zarvel/fea/syntax_error.hpp"

namespace zarvel::fea {
namespace {

using testing::parse;

// Only a sample of the enumerators is pinned to a number here. The loop below covers every value
// under kRuleCount.
TEST(RuleIdentifiers, HaveTheirNumbersAndNames) {
  struct Entry {
    Rule rule;
    int number;
    const char* name;
  };
  const std::vector<Entry> entries = {
      {Rule::EOI, 0, "EOI"},           {Rule::WHITESPACE, 1, "WHITESPACE"},
      {Rule::COMMENT, 2, "COMMENT"},   {Rule::keyword, 6, "keyword"},
      {Rule::script_stmt, 10, "script_stmt"},
      {Rule::table_content, 17, "table_content"},
      {Rule::glyph_unmarked, 24, "glyph_unmarked"},
      {Rule::sub_kw, 28, "sub_kw"},    {Rule::by_kw, 29, "by_kw"},
      {Rule::substitution, 34, "substitution"},
      {Rule::value_record, 35, "value_record"},
      {Rule::marked_value_sequence, 36, "marked_value_sequence"},
      {Rule::pos_basic, 37, "pos_basic"},
      {Rule::position, 44, "position"}, {Rule::lookup_ref, 45, "lookup_ref"},
      {Rule::inner_statement, 47, "inner_statement"},
      {Rule::languagesystem, 49, "languagesystem"},
      {Rule::statement, 50, "statement"}, {Rule::file, 51, "file"},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(static_cast<int>(e.rule), e.number) << e.name;
    EXPECT_EQ(rule_name(e.rule), e.name);
  }
  // This fails for any value from 0 to kRuleCount - 1 that has no name, such as an enumerator
  // added without a matching name.
  for (int i = 0; i < kRuleCount; ++i) EXPECT_FALSE(rule_name(static_cast<Rule>(i)).empty()) << i;
}

struct ErrorCase {
  std::string name;
  std::string text;
  // The lines are the " --> line:column" header, an empty gutter, the numbered source line, the
  // pointer line, another empty gutter and the "= message" line. They are joined by line feeds,
  // with none after the last line.
  std::string expected;  // the full six-line text
};

class SyntaxErrorText : public ::testing::TestWithParam<ErrorCase> {};

// Each case's input must fail under Rule::file, and its whole error text must match.
TEST_P(SyntaxErrorText, RendersSixLines) {
  const ErrorCase& c = GetParam();
  const auto parsed = parse(Rule::file, c.text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SyntaxErrorText,
    ::testing::Values(
        ErrorCase{"EnclosingRulesStandForAlternatives", "foo;",
                  " --> 1:1\n  |\n1 | foo;\n  | ^---\n  |\n  = expected file"},
        ErrorCase{"FileBeganEarlier", "\nfoo;",
                  " --> 2:1\n  |\n2 | foo;\n  | ^---\n  |\n  = expected EOI or statement"},
        ErrorCase{"LiteralsAreNotNamed", "feature liga { sub a by b } liga;",
                  " --> 1:27\n  |\n1 | feature liga { sub a by b } liga;\n  | " + std::string(26, ' ') +
                      "^---\n  |\n  = expected glyph_ref"},
        ErrorCase{"AtomicRuleIsReported", "languagesystem DFLT;",
                  " --> 1:20\n  |\n1 | languagesystem DFLT;\n  |                    ^---\n  |\n  = expected tag"},
        ErrorCase{"TagInsideLookAheadIsUnexpected", "table GDEF { } GDEF",
                  " --> 1:16\n  |\n1 | table GDEF { } GDEF\n  |                ^---\n  |\n  = unexpected tag"},
        ErrorCase{"EmptySourceLineAtEnd", "feature liga {\n",
                  " --> 2:1\n  |\n2 | \n  | ^---\n  |\n  = expected inner_statement"},
        ErrorCase{"TwoDigitLineWidensMargin", std::string(11, '\n') + "foo;",
                  "  --> 12:1\n   |\n12 | foo;\n   | ^---\n   |\n   = expected EOI or statement"},
        ErrorCase{"TabsStayInPointer", "feature liga {\n\t\tfoo;\n} liga;",
                  " --> 2:3\n  |\n2 | \t\tfoo;\n  | \t\t^---\n  |\n  = expected inner_statement"},
        ErrorCase{"CarriageReturnLineFeedIsOneBreak", "feature liga {\r\n  sub a by b }\r\n liga;",
                  " --> 2:14\n  |\n2 |   sub a by b }\n  |              ^---\n  |\n  = expected glyph_ref"},
        // the shown line drops the carriage return; the pointer still counts it
        ErrorCase{"LoneCarriageReturnIsACharacter", "@A = [a];\r@B = [];",
                  " --> 1:17\n  |\n1 | @A = [a];@B = [];\n  |                 ^---\n  |\n  = expected glyph_name"},
        ErrorCase{"ColumnCountsCharactersNotBytes", "table T { \xc3\xa9\xe2\x82\xac } T",
                  " --> 1:16\n  |\n1 | table T { \xc3\xa9\xe2\x82\xac } T\n  |                ^---\n  |\n"
                  "  = unexpected tag"},
        ErrorCase{"LoneCarriageReturnBeforeFailure", "@A = [a];\r@B",
                  " --> 1:11\n  |\n1 | @A = [a];@B\n  |           ^---\n  |\n  = expected EOI or statement"},
        ErrorCase{"InnerRuleAndKeywordRule", "lookup L { sub a b",
                  " --> 1:19\n  |\n1 | lookup L { sub a b\n  |                   ^---\n  |\n"
                  "  = expected glyph_ref or by_kw"},
        ErrorCase{"ThreeAlternativesJoinedWithOr", "lookup L { pos a",
                  " --> 1:17\n  |\n1 | lookup L { pos a\n  |                 ^---\n  |\n"
                  "  = expected integer, glyph_ref, or value_record"},
        ErrorCase{"LookupFlagNumberNotReopened", "lookup L { lookupflag 1 2; } L;",
                  " --> 1:12\n  |\n1 | lookup L { lookupflag 1 2; } L;\n  |            ^---\n  |\n"
                  "  = expected inner_statement"}),
    [](const auto& test) { return test.param.name; });

// The position is the 0-based offset into the text, here 1, just past the leading line feed, while
// line and column count from 1. No unexpected rules are reported for this input.
TEST(SyntaxErrorText, ReportsPositionLineColumnAndSortedLists) {
  const auto parsed = parse(Rule::file, "\nfoo;");
  ASSERT_FALSE(parsed.ok());
  const SyntaxError& error = parsed.error();
  EXPECT_EQ(error.position, 1U);
  EXPECT_EQ(error.line, 2U);
  EXPECT_EQ(error.column, 1U);
  EXPECT_EQ(error.expected, (std::vector<Rule>{Rule::EOI, Rule::statement}));
  EXPECT_TRUE(error.unexpected.empty());
}

// With both lists empty the message is a fixed fallback. One item is printed alone and two are
// joined by "or". Three or more are comma-separated, with ", or" before the last. When both
// polarities are present, the unexpected part comes first, then "; expected".
TEST(SyntaxErrorMessage, JoinsListsAndCombinesPolarities) {
  struct Case {
    std::vector<Rule> expected;
    std::vector<Rule> unexpected;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{}, {}, "unknown parsing error"},
      {{Rule::tag}, {}, "expected tag"},
      {{Rule::EOI, Rule::statement}, {}, "expected EOI or statement"},
      {{Rule::integer, Rule::tag, Rule::file}, {}, "expected integer, tag, or file"},
      {{Rule::integer, Rule::identifier, Rule::tag, Rule::cid}, {}, "expected integer, identifier, tag, or cid"},
      {{}, {Rule::tag}, "unexpected tag"},
      {{Rule::glyph_ref}, {Rule::tag, Rule::cid}, "unexpected tag or cid; expected glyph_ref"},
  };
  // The lists are passed unsorted, and {integer, tag, file} must print in that order, so the
  // message keeps its input order.
  for (const Case& c : cases) EXPECT_EQ(syntax_error_message(c.expected, c.unexpected), c.message);
}

// make takes the source text, a 0-based offset and the two lists. Here it drops the second
// statement, puts EOI first, and renders offset 0 in "x" as 1:1 from the cleaned list.
TEST(SyntaxErrorMake, SortsAndDeduplicates) {
  const SyntaxError error = SyntaxError::make("x", 0, {Rule::statement, Rule::EOI, Rule::statement}, {});
  EXPECT_EQ(error.expected, (std::vector<Rule>{Rule::EOI, Rule::statement}));
  EXPECT_EQ(error.text, " --> 1:1\n  |\n1 | x\n  | ^---\n  |\n  = expected EOI or statement");
}

}  // namespace
}  // namespace zarvel::fea
