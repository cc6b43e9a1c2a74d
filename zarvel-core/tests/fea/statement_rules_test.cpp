/*
 * Checks the grammar alone, without building statements: parse takes an entry rule and a text, and
 * the tests look at whether it matches and at the shape of the match tree. FileAcceptance runs
 * whole files through Rule::file. FileShape checks that the top match covers the whole input and
 * ends with an EOI child. StatementShape and InnerShape print one top-level or block statement
 * with dump and compare its rule'text'(children) form.
 */
#include <gtest/gtest.h>

#include <string>

#include "tree_dump.hpp"

namespace zarvel::fea {
namespace {

using testing::children;
using testing::dump;
using testing::parse;

// accepted tells whether Rule::file must match text.
struct FileCase {
  std::string name;
  std::string text;
  bool accepted;
};

class FileAcceptance : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileAcceptance, AcceptsOnlyTheGrammar) {
  const FileCase& c = GetParam();
  const auto parsed = parse(Rule::file, c.text);
  // The message is built only on failure: for a text wrongly accepted it dumps three levels of the
  // tree, otherwise it shows the parser's error text.
  EXPECT_EQ(parsed.ok(), c.accepted) << (parsed.ok() ? dump(parsed.top(), 3) : parsed.error().text);
}

// Blocks refuse lookup blocks, languagesystem, glyph class and anchorDef statements, and the top
// level refuses sub, while markClass and lookup references work where shown. lookupflag with
// "RightToLeft 8" passes but "1 2" fails, and language takes at most one keyword. A table body is
// skipped as raw text, yet the closing tag still needs its ';'. Keywords need no whitespace after
// them, so "lookupfoo;" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Statements, FileAcceptance,
    ::testing::Values(
        FileCase{"ClosingTagMayDiffer", "feature liga { sub a by b; } kern;", true},
        FileCase{"LookupBlockInsideFeature", "feature liga { lookup L { sub a by b; } L; } liga;", false},
        FileCase{"LookupReferenceInsideFeature", "feature liga { lookup L; } liga;", true},
        FileCase{"SubstitutionAtTopLevel", "sub a by b;", false},
        FileCase{"LanguageSystemInsideBlock", "feature liga { languagesystem DFLT dflt; } liga;", false},
        FileCase{"GlyphClassInsideBlock", "feature liga { @A = [a]; } liga;", false},
        FileCase{"AnchorDefInsideBlock", "lookup L { anchorDef 1 2 A; } L;", false},
        FileCase{"MarkClassBothPlaces",
                 "markClass [acute] <anchor 0 0> @TOP; lookup L { markClass [grave] <anchor 0 0> @TOP; } L;", true},
        FileCase{"NoWhitespaceAfterKeywords", "languagesystemDFLTdflt;feature liga{lookupfoo;}liga;", true},
        FileCase{"LookupflagWordIsAReference", "lookup L { lookupflag; } L;", true},
        FileCase{"LookupflagOneWord", "lookup L { lookupflag IgnoreMarks; } L;", true},
        FileCase{"LookupflagMixedList", "lookup L { lookupflag RightToLeft 8; } L;", true},
        FileCase{"LookupflagTwoNumbers", "lookup L { lookupflag 1 2; } L;", false},
        FileCase{"ScriptStatement", "feature liga { script latn; } liga;", true},
        FileCase{"LanguageWithKeyword", "feature liga { language TRK exclude_dflt; } liga;", true},
        FileCase{"LanguageWithTwoKeywords", "feature liga { language TRK exclude_dflt required; } liga;", false},
        FileCase{"TableSkipsAnything", "table GDEF { anything at all ; here } GDEF;", true},
        FileCase{"EmptyTable", "table name {} name;", true},
        FileCase{"TableRunsToEnd", "table GDEF { } GDEF", false},
        FileCase{"ClassWithClassNameItem", "@A = [@B c];", false},
        FileCase{"ClassWithoutGlyphs", "@A = [];", false},
        FileCase{"ClassWithRangeIsOneName", "@A = [a-z];", true},
        FileCase{"MarkClassWithoutAnchor", "markClass [acute] @TOP;", false},
        FileCase{"AnchorDef", "anchorDef 120 -5 TOP;", true},
        FileCase{"StatementsNeedNoSpace", "languagesystem DFLT dflt;languagesystem latn dflt;", true},
        FileCase{"MissingSemicolonBeforeBrace", "feature liga { sub a' by b } liga;", false}),
    [](const auto& test) { return test.param.name; });

// file_children is the children() string of the file match, one rule'text' per child separated by
// single spaces.
struct TopCase {
  std::string name;
  std::string text;
  std::string file_children;  // the children of the file match
};

class FileShape : public ::testing::TestWithParam<TopCase> {};

TEST_P(FileShape, SpansTheWholeText) {
  const TopCase& c = GetParam();
  const auto parsed = parse(Rule::file, c.text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  const RuleMatch file = parsed.top();
  EXPECT_EQ(file.rule(), Rule::file);
  // The file match starts at offset 0 and spans the whole input, including the leading space and
  // trailing comment of TrailingTrivia.
  EXPECT_EQ(file.start(), 0U);
  EXPECT_EQ(file.text(), c.text);
  EXPECT_EQ(children(file), c.file_children);
}

// An empty or trivia-only input still matches, with only the EOI child and its empty text.
// Statement children carry no surrounding trivia.
INSTANTIATE_TEST_SUITE_P(
    Files, FileShape,
    ::testing::Values(TopCase{"Empty", "", "EOI''"}, TopCase{"OnlyTrivia", "  # one\n\t# two", "EOI''"},
                      TopCase{"TwoStatements", "languagesystem DFLT dflt;languagesystem latn dflt;",
                              "statement'languagesystem DFLT dflt;' statement'languagesystem latn dflt;' EOI''"},
                      TopCase{"TrailingTrivia", " @A = [a]; # c\n",
                              "statement'@A = [a];' EOI''"}),
    [](const auto& test) { return test.param.name; });

TEST(FileShape, EndOfInputMatchLiesAtTheEnd) {
  const auto parsed = parse(Rule::file, "@A = [a];\n");
  ASSERT_TRUE(parsed.ok());
  // "@A = [a];\n" is 10 bytes, and EOI starts and ends at 10, after the newline: trivia is
  // consumed before it and it spans nothing.
  RuleMatch eoi = parsed.top().child_list().back();
  EXPECT_EQ(eoi.rule(), Rule::EOI);
  EXPECT_EQ(eoi.start(), 10U);
  EXPECT_EQ(eoi.end(), 10U);
}

struct StatementCase {
  std::string name;
  std::string text;   // one top-level statement
  std::string proper; // the statement proper with its children, two levels
};

class StatementShape : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementShape, YieldsTheListedChildren) {
  const StatementCase& c = GetParam();
  const auto parsed = parse(Rule::statement, c.text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  const RuleMatch statement = parsed.top();
  // A statement match has exactly one child, the statement proper; depth 1 prints it with its
  // direct children only.
  ASSERT_EQ(statement.child_list().size(), 1U);
  EXPECT_EQ(dump(statement.child_list()[0], 1), c.proper);
}

// A three-letter tag takes the following space into its text ("DFL ", "ss1 ", "T "), while a
// four-letter tag does not. Table content is trimmed of edge trivia and stops at the first "} T;",
// where the statement match ends.
INSTANTIATE_TEST_SUITE_P(
    TopLevel, StatementShape,
    ::testing::Values(
        StatementCase{"LanguageSystemTagsKeepSpace", "languagesystem DFL dflt;",
                      "languagesystem'languagesystem DFL dflt;'(tag'DFL ' tag'dflt')"},
        StatementCase{"GlyphClass", "@A = [a b];", "glyph_class_def'@A = [a b];'(class_name'@A' glyph_name'a' glyph_name'b')"},
        StatementCase{"MarkClass", "markClass [acute] <anchor 0 500> @TOP;",
                      "mark_class_def'markClass [acute] <anchor 0 500> @TOP;'(inline_class'[acute]' "
                      "anchor'<anchor 0 500>' class_name'@TOP')"},
        StatementCase{"AnchorDef", "anchorDef 1 2 A;", "anchordef_stmt'anchorDef 1 2 A;'(integer'1' integer'2' identifier'A')"},
        StatementCase{"EmptyFeature", "feature liga { } liga;", "feature_block'feature liga { } liga;'(tag'liga' tag'liga')"},
        StatementCase{"FeatureTagTakesSpace", "feature ss1 {} ss1;", "feature_block'feature ss1 {} ss1;'(tag'ss1 ' tag'ss1')"},
        StatementCase{"Lookup", "lookup L1 { lookup L2; } L1;",
                      "lookup_block'lookup L1 { lookup L2; } L1;'(identifier'L1' inner_statement'lookup L2;' identifier'L1')"},
        StatementCase{"TableContentWithoutEdgeTrivia", "table GDEF { anything at all ; here } GDEF;",
                      "table_block'table GDEF { anything at all ; here } GDEF;'(tag'GDEF' "
                      "table_content'anything at all ; here' tag'GDEF')"},
        StatementCase{"TableEndsAtFirstCloser", "table T { a } T; b } T;",
                      "table_block'table T { a } T;'(tag'T ' table_content'a' tag'T')"},
        StatementCase{"EmptyTableContent", "table name {} name;",
                      "table_block'table name {} name;'(tag'name' table_content'' tag'name')"}),
    [](const auto& test) { return test.param.name; });

class InnerShape : public ::testing::TestWithParam<StatementCase> {};

TEST_P(InnerShape, YieldsTheListedChildren) {
  const StatementCase& c = GetParam();
  const auto parsed = parse(Rule::inner_statement, c.text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  const RuleMatch inner = parsed.top();
  ASSERT_EQ(inner.child_list().size(), 1U);
  // Depth 2 also prints grandchildren, such as flag elements inside a flag list.
  EXPECT_EQ(dump(inner.child_list()[0], 2), c.proper);
}

// A lone flag word's list runs over the trailing space ("IgnoreMarks "), but a list of several
// ends at its last element. "lookupflag;" matches lookup_ref with identifier 'flag'.
INSTANTIATE_TEST_SUITE_P(
    Block, InnerShape,
    ::testing::Values(
        StatementCase{"LookupRef", "lookup L;", "lookup_ref'lookup L;'(identifier'L')"},
        StatementCase{"LookupflagWordIsReference", "lookupflag;", "lookup_ref'lookupflag;'(identifier'flag')"},
        StatementCase{"LookupflagNumber", "lookupflag 0;", "lookupflag_stmt'lookupflag 0;'(integer'0')"},
        StatementCase{"SingleFlagRunsOverTrivia", "lookupflag IgnoreMarks ;",
                      "lookupflag_stmt'lookupflag IgnoreMarks ;'(lookup_flag_list'IgnoreMarks '("
                      "lookup_flag_element'IgnoreMarks'))"},
        StatementCase{"FlagListEndsAtLastElement", "lookupflag RightToLeft  8 ;",
                      "lookupflag_stmt'lookupflag RightToLeft  8 ;'(lookup_flag_list'RightToLeft  8'("
                      "lookup_flag_element'RightToLeft' lookup_flag_element'8'))"},
        StatementCase{"Script", "script latn;", "script_stmt'script latn;'(tag'latn')"},
        StatementCase{"LanguageRequired", "language DEU required;",
                      "language_stmt'language DEU required;'(tag'DEU ' language_keyword'required')"},
        StatementCase{"LanguageAlone", "language TRK;", "language_stmt'language TRK;'(tag'TRK')"},
        StatementCase{"MarkClassInBlock", "markClass [a] <anchor 1 2> @M;",
                      "mark_class_def'markClass [a] <anchor 1 2> @M;'(inline_class'[a]'(glyph_name'a') "
                      "anchor'<anchor 1 2>'(integer'1' integer'2') class_name'@M')"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace zarvel::fea
