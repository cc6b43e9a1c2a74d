// The highlight_fea command: tokens and colours per line, the trace on standard output, and the
// one-time build under concurrent first calls.
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zarvel/commands/commands.hpp"

namespace {

using Tokens = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<Tokens>;

// The colour strings the command answers with, one per kind of token, compared as exact text.
const std::string kPlain = "rgb(192, 197, 206)";
const std::string kComment = "rgb(101, 115, 126)";
const std::string kKeyword = "rgb(180, 142, 173)";
const std::string kNumber = "rgb(208, 135, 112)";
const std::string kName = "rgb(191, 97, 106)";  // glyph names and class names
const std::string kString = "rgb(163, 190, 140)";
const std::string kEscape = "rgb(150, 181, 180)";

// Runs the command with standard output captured.
struct Answer {
  Lines lines;
  std::string stdout_text;
};

// Runs the command once and returns both the parsed tokens and whatever it printed. The answer's
// text is a JSON array of lines, and each line is an array of [colour, text] pairs.
Answer highlight(const std::string& content) {
  std::ostringstream captured;
  // cout is pointed at a local buffer and restored before returning. Without the restore, cout
  // would write into a destroyed stream after this function ends.
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  auto result = zarvel::app::highlight_fea(content);
  std::cout.rdbuf(saved);
  EXPECT_TRUE(result.ok()) << result.error();
  Answer answer;
  answer.stdout_text = captured.str();
  for (const auto& line : nlohmann::json::parse(result->text)) {
    Tokens tokens;
    for (const auto& token : line) tokens.emplace_back(token.at(0).get<std::string>(), token.at(1).get<std::string>());
    answer.lines.push_back(std::move(tokens));
  }
  return answer;
}

struct Case {
  const char* name;
  std::string content;
  Lines expected;
};

class HighlightFeaCases : public testing::TestWithParam<Case> {};

// Compares whole lines, so a token that is split, merged or recoloured fails the case.
TEST_P(HighlightFeaCases, AnswersTheseTokens) {
  EXPECT_EQ(highlight(GetParam().content).lines, GetParam().expected);
}

// Each instance is named after Case::name, so names must be unique and made only of letters,
// digits and underscores. For example, "pos a -80;" leaves the minus in the plain piece " -",
// while inside "<...>" the same "-80" is one number token.
INSTANTIATE_TEST_SUITE_P(
    Texts, HighlightFeaCases,
    testing::Values(
        Case{"WorkedExample",
             "sub a by b;\n",
             {{{kPlain, "sub"}, {kPlain, " "}, {kName, "a"}, {kPlain, " "}, {kKeyword, "by"}, {kPlain, " "},
               {kName, "b"}, {kPlain, ";\n"}}}},
        Case{"EmptyText", "", {}},
        Case{"FeatureBlock",
             "feature liga {\n",
             {{{kKeyword, "feature"}, {kPlain, " "}, {kName, "liga"}, {kPlain, " {\n"}}}},
        Case{"KeywordPrefixIsAName", "featureX", {{{kName, "featureX"}}}},
        Case{"MinusAfterSpaceIsNotPartOfTheNumber",
             "pos a -80;",
             {{{kPlain, "pos"}, {kPlain, " "}, {kName, "a"}, {kPlain, " -"}, {kNumber, "80"}, {kPlain, ";"}}}},
        Case{"ValueRecordNumbersKeepTheirSign",
             "<-80 0 -80 0>",
             {{{kPlain, "<"}, {kNumber, "-80"}, {kPlain, " "}, {kNumber, "0"}, {kPlain, " "}, {kNumber, "-80"},
               {kPlain, " "}, {kNumber, "0"}, {kPlain, ">"}}}},
        Case{"ValueRecordWithoutNumbersIsOnePiece", "<NULL>", {{{kPlain, "<NULL>"}}}},
        Case{"CommentCoversTheLineFeed", "# x\n", {{{kComment, "#"}, {kComment, " x\n"}}}},
        Case{"CommentAfterCode",
             "sub a; # sub\n",
             {{{kPlain, "sub"}, {kPlain, " "}, {kName, "a"}, {kPlain, "; "}, {kComment, "#"}, {kComment, " sub\n"}}}},
        Case{"EscapedQuoteDoesNotEndTheString",
             R"(name "a\"b" c)",
             // The closing quote pops without a scope of its own, so nothing cuts it from the text before.
             {{{kName, "name"}, {kPlain, " "}, {kString, "\""}, {kString, "a"}, {kEscape, "\\\""},
               {kString, "b\""}, {kPlain, " "}, {kName, "c"}}}},
        Case{"ClassNamesAndKeywords",
             "languagesystem DFLT dflt;\nlanguage TRK exclude_dflt;\n@caps = [A B];\n",
             {{{kKeyword, "languagesystem"}, {kPlain, " "}, {kName, "DFLT"}, {kPlain, " "}, {kName, "dflt"},
               {kPlain, ";\n"}},
              {{kKeyword, "language"}, {kPlain, " "}, {kName, "TRK"}, {kPlain, " "}, {kName, "exclude_dflt"},
               {kPlain, ";\n"}},
              {{kName, "@caps"}, {kPlain, " = ["}, {kName, "A"}, {kPlain, " "}, {kName, "B"}, {kPlain, "];\n"}}}},
        Case{"NoFinalLineFeed",
             "a\nb",
             {{{kName, "a"}, {kPlain, "\n"}}, {{kName, "b"}}}},
        Case{"CarriageReturnStaysInItsLine",
             "sub a;\r\n# c\r\n",
             {{{kPlain, "sub"}, {kPlain, " "}, {kName, "a"}, {kPlain, ";\r\n"}},
              {{kComment, "#"}, {kComment, " c\r\n"}}}},
        Case{"EmptyLinesStayLines", "\n\n", {{{kPlain, "\n"}}, {{kPlain, "\n"}}}},
        Case{"StringCarriesToTheNextLine",
             "\"ab\ncd\" x\n",
             {{{kString, "\""}, {kString, "ab\n"}}, {{kString, "cd\""}, {kPlain, " "}, {kName, "x"}, {kPlain, "\n"}}}},
        Case{"ValueRecordCarriesToTheNextLine",
             "pos a <10\n-20> b;\n",
             {{{kPlain, "pos"}, {kPlain, " "}, {kName, "a"}, {kPlain, " "}, {kPlain, "<"}, {kNumber, "10"},
               {kPlain, "\n"}},
              {{kNumber, "-20"}, {kPlain, ">"}, {kPlain, " "}, {kName, "b"}, {kPlain, ";\n"}}}},
        Case{"CommentEndsWithItsLine",
             "# c\nfeature\n",
             {{{kComment, "#"}, {kComment, " c\n"}}, {{kKeyword, "feature"}, {kPlain, "\n"}}}},
        // Oniguruma's word boundaries are Unicode-aware: "café" is one word that no rule matches.
        Case{"NonAsciiLettersAreWordCharacters",
             "sub café by é;\n",
             {{{kPlain, "sub"}, {kPlain, " café "}, {kKeyword, "by"}, {kPlain, " é;\n"}}}},
        Case{"NonAsciiInStringsAndComments",
             "\"ünï\" # ✓ ok\n",
             {{{kString, "\""}, {kString, "ünï\""}, {kPlain, " "}, {kComment, "#"}, {kComment, " ✓ ok\n"}}}}),
    [](const testing::TestParamInfo<Case>& param_info) { return std::string(param_info.param.name); });

// Two lines of 5000 repetitions each check that long input loses nothing: joining the pieces must
// rebuild each line exactly, and the first line must keep its line feed.
TEST(HighlightFea, JoinedTokensGiveBackEachLineOfAVeryLongText) {
  std::string line;
  for (int i = 0; i < 5000; ++i) line += "sub a" + std::to_string(i) + " by @b <0 -5> \"s\\\"\"; ";
  const std::string content = line + "\n" + line;
  const Answer answer = highlight(content);
  ASSERT_EQ(answer.lines.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    std::string joined;
    for (const auto& [colour, text] : answer.lines[i]) {
      // No piece may be empty, so joining proves coverage without padding tokens.
      ASSERT_FALSE(text.empty());
      joined += text;
    }
    EXPECT_EQ(joined, i == 0 ? line + "\n" : line);
  }
  // 19 pieces per repetition across 5000 repetitions, checked only on the first line.
  EXPECT_EQ(answer.lines[0].size(), 5000U * 19U);  // no piece is lost or merged
}

TEST(HighlightFea, TracesTheSyntaxAndTheFirstThreeLines) {
  // The syntax line is printed even for empty text, which has no lines to trace.
  EXPECT_EQ(highlight("").stdout_text, "DEBUG: Using Syntax: OpenType Feature File\n");
  EXPECT_EQ(highlight("feature ").stdout_text,
            "DEBUG: Using Syntax: OpenType Feature File\n"
            "Line 0: [(\"rgb(180, 142, 173)\", \"feature\"), (\"rgb(192, 197, 206)\", \" \")]\n");
  EXPECT_EQ(highlight("a\n\"q\\\"\t\x01\x7f\"\r\n\n# four\n").stdout_text,
            "DEBUG: Using Syntax: OpenType Feature File\n"
            "Line 0: [(\"rgb(191, 97, 106)\", \"a\"), (\"rgb(192, 197, 206)\", \"\\n\")]\n"
            "Line 1: [(\"rgb(163, 190, 140)\", \"\\\"\"), (\"rgb(163, 190, 140)\", \"q\"), "
            "(\"rgb(150, 181, 180)\", \"\\\\\\\"\"), (\"rgb(163, 190, 140)\", \"\\t\\u{1}\\u{7f}\\\"\"), "
            "(\"rgb(192, 197, 206)\", \"\\r\\n\")]\n"
            "Line 2: [(\"rgb(192, 197, 206)\", \"\\n\")]\n");
}

TEST(HighlightFea, TraceEscapesNulAndC1ControlsButKeepsOtherCharacters) {
  // The length 15 is given because the literal contains a NUL, which would otherwise end the
  // string at byte 2.
  const std::string comment("# \0 \xC2\x85 \xC2\xA9 \xC2\x9F \\\n", 15);
  EXPECT_EQ(highlight(comment).stdout_text,
            "DEBUG: Using Syntax: OpenType Feature File\n"
            "Line 0: [(\"rgb(101, 115, 126)\", \"#\"), "
            "(\"rgb(101, 115, 126)\", \" \\0 \\u{85} \xC2\xA9 \\u{9f} \\\\\\n\")]\n");
}

TEST(HighlightFea, AnswersJsonWithEscapedControlCharacters) {
  auto result = zarvel::app::highlight_fea("\"\x01\\\\\"\n");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->text,
            R"json([[["rgb(163, 190, 140)","\""],["rgb(163, 190, 140)","\u0001"],)json"
            R"json(["rgb(150, 181, 180)","\\\\"],["rgb(163, 190, 140)","\""],["rgb(192, 197, 206)","\n"]]])json");
}

TEST(HighlightFea, ConcurrentCallsAgree) {
  const std::string content = "feature kern {\n  pos A V <-80 0 -80 0>; # tight\n} kern;\n\"open\n";
  // The expected answer is computed once on this thread before any worker starts.
  const std::string expected = zarvel::app::highlight_fea(content)->text;
  std::vector<std::string> answers(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // Each thread writes only its own slot, 20 rounds each, so the threads never share a string.
    // The content ends inside an unclosed string.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) answers[i] = zarvel::app::highlight_fea(content)->text;
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, expected);
}

}  // namespace
