// Turning the compiler's streams into the failure text the user reads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "zarvel/compile/clean_compiler_output.hpp"

namespace {

struct CleanCase {
  const char* name;
  std::string out;
  std::string err;
  std::string expected;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanCompilerOutput : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanCompilerOutput, BuildsTheFailureText) {
  const auto& c = GetParam();
  EXPECT_EQ(zarvel::compile::clean_compiler_output(c.out, c.err), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanCompilerOutput,
    ::testing::Values(
        CleanCase{"BothEmpty", "", "", "Compilation failed with no error output"},
        CleanCase{"LogPrefixRemoved", "",
                  "[2026-12-14T09:00:00.000Z ThreadId(1) fontc ERROR] features.fea:3:5: Expected ';'\n",
                  "features.fea:3:5: Expected ';'"},
        CleanCase{"StandardOutputFirst", "[t fontc WARN] from out\n", "[t fontc ERROR] from err\n",
                  "from out\nfrom err"},
        CleanCase{"OnlyStandardOutput", "out only\n", "", "out only"},
        CleanCase{"OnlyTheLastPrefixCounts", "[a] [b]   after second  \n", "", "after second"},
        CleanCase{"LineWithoutPrefixStaysWholeButTrimmed", "  plain   text \t\n", "", "plain   text"},
        CleanCase{"LineEndingWithPrefixIsDropped", "first\n[t fontc ERROR] \nlast\n", "", "first\nlast"},
        CleanCase{"BlankLinesDropped", "\n\n  a\n\n\n b \n", "", "a\nb"},
        CleanCase{"EveryLineBlankGivesEmptyText", "[x] \n   \n", "[y]  \n", ""},
        // A stream holding only a line end is not empty: no fallback text.
        CleanCase{"LineEndOnlyIsNotNoOutput", "\n", "", ""},
        CleanCase{"CarriageReturnsRemoved", "", "one\r\ntwo\r\n", "one\ntwo"},
        CleanCase{"LastLineWithoutLineEndKept", "", "a\nb", "a\nb"},
        CleanCase{"UnicodeWhiteSpaceTrimmed", "[x] \xC2\xA0message\xE3\x80\x80\n", "", "message"},
        CleanCase{"InvalidBytesBecomeReplacementCharacters", "bad \xFF byte\n", "cut \xE2\x82\n",
                  "bad \xEF\xBF\xBD byte\ncut \xEF\xBF\xBD"},
        // A lead byte whose continuation is out of range is replaced alone; the stray
        // continuation byte after it gets its own replacement.
        CleanCase{"EachMaximalInvalidSequenceReplacedOnce", "\xF0\x80x\n", "",
                  "\xEF\xBF\xBD\xEF\xBF\xBDx"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
