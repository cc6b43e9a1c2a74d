/*
 * Tests parse_fea end to end: the FeaFile it fills, the CoreError text it reports, and the
 * substitution trace it hands to an optional writer. parsed and error_of record a failure when the
 * outcome is the opposite of what the test expects. They then fall back to an empty FeaFile or an
 * empty string, so the comparisons after them still run. Collected captures the trace as one text
 * and as the separate runs the writer receives.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "zarvel/fea/parse_fea.hpp"
#include "zarvel/fea/substitution_trace.hpp"

namespace zarvel::fea {
namespace {

FeaFile parsed(const std::string& text) {
  auto result = parse_fea(text);
  EXPECT_TRUE(result.ok()) << result.error().display();
  return result.ok() ? std::move(result).value() : FeaFile{};
}

std::string error_of(const std::string& text) {
  auto result = parse_fea(text);
  EXPECT_FALSE(result.ok());
  if (result.ok()) return {};
  // Both grammar errors and errors from building values come back as Kind::Parse.
  EXPECT_EQ(result.error().kind(), CoreError::Kind::Parse);
  return result.error().display();
}

TEST(ParseFea, EmptyOrTriviaOnlyGivesEmptyFile) {
  for (const char* text : {"", "\n\t  ", "# only a comment", "# one\n  # two\r\n"}) {
    EXPECT_EQ(parsed(text), FeaFile{}) << text;
  }
}

// The table block adds nothing to the five lists. A markClass inside a feature stays a statement
// there instead of joining mark_classes. Tags keep their padding ("TRK "). A tab splits class
// members like a space. "pos a 10" becomes the value record {0, 0, 10, 0}.
TEST(ParseFea, FillsTheFiveListsInSourceOrder) {
  const std::string text =
      "languagesystem DFLT dflt;\n"
      "languagesystem latn TRK ;\n"
      "@LC = [a b\tc];\n"
      "markClass [acute grave] <anchor 0 500> @TOP;\n"
      "anchorDef 1 2 A;\n"
      "table GDEF { GlyphClassDef @LC,,,; } GDEF;\n"
      "lookup L1 { sub a by b; pos a 10; } L1;\n"
      "feature liga { lookup L1; markClass [x] <anchor 1 1> @M; } liga;\n"
      "feature kern { } kern;\n"
      "lookup L2 { script latn; } L2;";
  FeaFile expected;
  expected.language_systems = {{"DFLT", "dflt"}, {"latn", "TRK "}};
  expected.glyph_classes = {{"@LC", {"a", "b", "c"}}};
  expected.mark_classes = {{{"acute", "grave"}, "@TOP", {0, 500}}};
  expected.lookups = {{"L1", {SimpleSubstitution{{"a"}, {"b"}}, SimplePosition{{"a"}, {{0, 0, 10, 0}}}}},
                      {"L2", {Script{"latn"}}}};
  expected.features = {{"liga", {LookupReference{"L1"}, MarkClass{{{"x"}, "@M", {1, 1}}}}}, {"kern", {}}};
  EXPECT_EQ(parsed(text), expected);
}

// The name after the closing brace is not checked; the opening one is kept.
TEST(ParseFea, ClosingNamesAreNotCompared) {
  const FeaFile fea = parsed("feature liga { sub a by b; } kern; lookup A { } B;");
  ASSERT_EQ(fea.features.size(), 1U);
  EXPECT_EQ(fea.features[0].tag, "liga");
  ASSERT_EQ(fea.lookups.size(), 1U);
  EXPECT_EQ(fea.lookups[0].name, "A");
}

TEST(ParseFea, FinalLineBreakMakesNoDifference) {
  const std::string body = "languagesystem DFLT dflt;\nfeature liga { sub f i by f_i; } liga;";
  EXPECT_EQ(parsed(body), parsed(body + "\n"));
}

// In a substitution, whitespace and comments inside the brackets collapse to single spaces. The
// cursive position keeps the bracket text exactly as written.
TEST(ParseFea, InlineClassSpacingNormalisedExceptInCursive) {
  const FeaFile fea = parsed(
      "feature curs {\n"
      "  sub [a   b\n  # between\n c] by d;\n"
      "  pos cursive [a   b\n c] <anchor 0 0> <anchor 1 1>;\n"
      "} curs;");
  ASSERT_EQ(fea.features.size(), 1U);
  const auto& statements = fea.features[0].statements;
  ASSERT_EQ(statements.size(), 2U);
  EXPECT_EQ(statements[0], Statement(SimpleSubstitution{{"[a b c]"}, {"d"}}));
  EXPECT_EQ(statements[1], Statement(CursivePosition{"[a   b\n c]", {0, 0}, {1, 1}}));
}

// Only the first building error is returned, and nothing built before it. Column 25 is where 40000
// starts: "  pos cursive a <anchor " is 24 characters.
TEST(ParseFea, BuilderErrorDropsEverythingBuiltBefore) {
  const std::string text =
      "feature aaaa { sub a by b; } aaaa;\n"
      "feature bbbb { pos a 1; } bbbb;\n"
      "feature cccc {\n  pos cursive a <anchor 40000 0> <anchor 0 0>;\n} cccc;\n"
      "feature dddd { sub c by d; } dddd;";
  EXPECT_EQ(error_of(text), "Parse error: Invalid X coordinate '40000' at line 4, col 25");
}

// The same range check applies at top level. "markClass [a] <anchor 1 " is 24 characters, so
// -40000 starts at column 25.
TEST(ParseFea, TopLevelMarkClassErrorIsReported) {
  EXPECT_EQ(error_of("markClass [a] <anchor 1 -40000> @M;"),
            "Parse error: Invalid Y coordinate '-40000' at line 1, col 25");
}

TEST(ParseFea, SyntaxErrorWinsOverValidPrefixAndBuilderErrors) {
  // The anchor before the syntax error would fail to build; the grammar fails first.
  const std::string text =
      "languagesystem DFLT dflt;\n"
      "feature liga { pos cursive a <anchor 40000 0> <anchor 0 0>; } liga;\n"
      "feature kern { pos a b } kern;";
  // Column 24 is the '}' after "feature kern { pos a b ", where a value was expected.
  EXPECT_EQ(error_of(text),
            "Parse error:  --> 3:24\n"
            "  |\n"
            "3 | feature kern { pos a b } kern;\n"
            "  |                        ^---\n"
            "  |\n"
            "  = expected integer, glyph_ref, or value_record");
}

// Every run the writer receives, in order.
struct Collected {
  std::string text;
  std::vector<std::string> runs;
  // The writer captures this, so the Collected must outlive every parse that uses it.
  TraceWriter writer() {
    return [this](std::string_view lines) {
      text += lines;
      runs.emplace_back(lines);
    };
  }
};

TEST(ParseFea, SyntaxErrorWritesNoTrace) {
  Collected trace;
  // The trailing "foo" is a syntax error, and neither of the two substitutions before it is
  // traced.
  const auto result = parse_fea("feature liga { sub a by b; sub c by d; } liga; foo", trace.writer());
  EXPECT_EQ(trace.text, "");
  EXPECT_FALSE(result.ok());
}

// The library never writes the trace on its own: without a writer nothing reaches standard error.
TEST(ParseFea, WithoutWriterWritesNothingAndParsesTheSame) {
  const std::string text = "feature liga { sub a by b; } liga;";
  ::testing::internal::CaptureStderr();
  const auto quiet = parse_fea(text);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, "");
  ASSERT_TRUE(quiet.ok());
  EXPECT_EQ(quiet.value().features.size(), 1u);
  Collected trace;
  (void)parse_fea(text, trace.writer());
  EXPECT_EQ(trace.text, "Matched substitution rule: sub_simple for input: sub a by b;\n");
}

// Only substitutions reach the trace, ignore sub included. Positions and lookupflag do not. Lines
// come in source order.
TEST(ParseFea, TracesEverySubstitutionInSourceOrder) {
  Collected trace;
  const auto result = parse_fea(
      "lookup L { sub a by b; pos a 1; } L;\n"
      "feature liga { lookupflag 0; sub c' lookup L; ignore sub x c'; pos y 2; } liga;",
      trace.writer());
  EXPECT_EQ(trace.text,
            "Matched substitution rule: sub_simple for input: sub a by b;\n"
            "Matched substitution rule: sub_lookup_context for input: sub c' lookup L;\n"
            "Matched substitution rule: sub_ignore for input: ignore sub x c';\n");
  EXPECT_TRUE(result.ok());
}

// The marked forms are found wherever the quote stands: after comments (which may hold a ';'
// or a quote of their own), across lines, and beside unmarked statements that read alike.
TEST(ParseFea, MarkedFormsAreFoundPastCommentsAndLines) {
  struct Case {
    std::string statement;
    std::string form;  // the traced form, or "" for positions
    int kind;
  };
  // kind uses the numbers fixed in StatementKind: 0 inline-context sub, 1 lookup-context sub, 2
  // simple sub, 4 context pos, 5 ignore, 6 simple pos. A quote inside a comment marks nothing, so
  // "sub a # it's\n b by x;" stays simple.
  const std::vector<Case> cases = {
      {"sub a # one; two\n b' lookup L c;", "sub_lookup_context", 1},
      {"sub a # it's\n b' by x;", "sub_inline_context", 0},
      {"sub a # it's\n b by x;", "sub_simple", 2},
      {"sub a b\n'\nlookup L;", "sub_lookup_context", 1},
      {"substitute a' by b;", "sub_inline_context", 0},
      {"pos a # ;\n b' lookup L;", "", 4},
      {"pos a # '\n b 10;", "", 6},
      {"pos a b' <1 2 3 4>;", "", 4},
      {"position a#'\n' <1 2 3 4>;", "", 4},
      {"ignore pos a b';", "", 5},
  };
  for (const Case& c : cases) {
    Collected trace;
    const auto result = parse_fea("lookup L { " + c.statement + " } L;", trace.writer());
    ASSERT_TRUE(result.ok()) << c.statement << ": " << result.error().display();
    ASSERT_EQ(result.value().lookups.at(0).statements.size(), 1u) << c.statement;
    EXPECT_EQ(result.value().lookups[0].statements[0].kind(), c.kind) << c.statement;
    // The traced input is the statement exactly as written, comments and line breaks included.
    const std::string traced = c.form.empty() ? "" : "Matched substitution rule: " + c.form + " for input: " + c.statement + "\n";
    EXPECT_EQ(trace.text, traced) << c.statement;
  }
}

// A long trace comes in several runs, each of whole lines, so one write per run tears no line.
TEST(ParseFea, LongTraceComesInRunsOfWholeLines) {
  std::string text = "feature liga {\n";
  std::string expected;
  // 2000 rules make the trace long enough to arrive in more than one run.
  for (int i = 0; i < 2000; ++i) {
    const std::string rule = "sub g" + std::to_string(i) + " by h;";
    text += rule + "\n";
    expected += "Matched substitution rule: sub_simple for input: " + rule + "\n";
  }
  text += "} liga;\n";
  Collected trace;
  ASSERT_TRUE(parse_fea(text, trace.writer()).ok());
  EXPECT_EQ(trace.text, expected);
  EXPECT_GT(trace.runs.size(), 1u);
  // Every run ends in a line feed, so no run splits a traced line.
  for (const std::string& run : trace.runs) EXPECT_EQ(run.back(), '\n');
}

TEST(CoreErrorDisplay, PutsTheKindBeforeThePayload) {
  EXPECT_EQ(CoreError::parse("Empty statement").display(), "Parse error: Empty statement");
  EXPECT_EQ(CoreError::ufo("cannot access UFO package").display(), "UFO error: cannot access UFO package");
  const std::string syntax = error_of("foo;");
  // rfind with position 0 tests that the message starts with that prefix.
  EXPECT_EQ(syntax.rfind("Parse error:  --> 1:1\n", 0), 0U) << syntax;
}

TEST(StatementKind, NumbersAreStable) {
  const std::vector<std::pair<Statement, int>> cases = {
      {ContextSubstitution{ByGlyphs{}, {}, {}, {}}, 0}, {ContextSubstitution{ByLookups{}, {}, {}, {}}, 1},
      {SimpleSubstitution{}, 2}, {ContextPosition{}, 4}, {Ignore{}, 5}, {SimplePosition{}, 6},
      {LookupReference{}, 7}, {MarkClass{}, 8}, {CursivePosition{}, 9}, {MarkToBase{}, 10}, {MarkToMark{}, 11},
      {LookupFlag{}, 12}, {Script{}, 13}, {Language{}, 14},
  };
  // Number 3 belongs to none of these alternatives; the kind values compared in the other tests
  // depend on this table.
  for (const auto& [statement, kind] : cases) EXPECT_EQ(statement.kind(), kind);
}

}  // namespace
}  // namespace zarvel::fea
