#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree_dump.hpp"
#include "zarvel/fea/parse_fea.hpp"
#include "zarvel/fea/text_position.hpp"

namespace zarvel::fea {
namespace {

struct CountCase {
  const char* name;
  std::string text;
  std::size_t characters;
};

TEST(CharCount, EachByteOfAnInvalidSequenceIsOneCharacter) {
  const std::vector<CountCase> cases = {
      {"ascii", "abc", 3},
      {"two-byte", "\xc3\xa9", 1},
      {"three-byte", "\xe2\x82\xac", 1},
      {"four-byte", "\xf0\x9f\x98\x80", 1},
      {"lone continuation", "\x80", 1},
      {"invalid lead", "\xff\xfe", 2},
      {"overlong slash", "\xc0\xaf", 2},
      {"overlong three-byte", "\xe0\x80\xaf", 3},
      {"surrogate", "\xed\xa0\x80", 3},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 4},
      {"truncated at end", "a\xe2\x82", 3},
      {"truncated before ascii", "\xe2\x82x", 3},
      {"valid after invalid", "\xff\xc3\xa9", 2},
  };
  for (const CountCase& c : cases) EXPECT_EQ(char_count(c.text), c.characters) << c.name;
}

TEST(LineColumn, CountsLineFeedsAndCharacters) {
  struct Case {
    std::string text;
    std::size_t offset;
    std::size_t line;
    std::size_t column;
  };
  const std::vector<Case> cases = {
      {"abc", 0, 1, 1},
      {"abc", 3, 1, 4},
      {"a\nb", 2, 2, 1},
      {"a\r\nb", 3, 2, 1},          // CR LF is one break
      {"a\rb", 2, 1, 3},            // a lone CR is a character
      {"\xc3\xa9x", 2, 1, 2},       // é is one character
      {"\xff\xfex", 2, 1, 3},       // two invalid bytes are two
      {"\n\n\tx", 3, 3, 2},
  };
  for (const Case& c : cases) {
    const LineColumn lc = line_column(c.text, c.offset);
    EXPECT_EQ(lc.line, c.line) << c.text;
    EXPECT_EQ(lc.column, c.column) << c.text;
  }
}

TEST(InvalidUtf8, SkippedInsideTablesAndComments) {
  const std::vector<std::string> texts = {
      "table name { \xff\xfe\xc0 } name;",
      "table name { \xe2\x82 } name;",  // a truncated sequence just before the closing brace
      "# \xff\xfe\xed\xa0\x80\nlanguagesystem DFLT dflt;",
      "languagesystem DFLT dflt; # \xf4\x90",
  };
  for (const std::string& text : texts) EXPECT_TRUE(parse_fea(text).ok()) << text;
}

TEST(InvalidUtf8, ReportedAsCharactersInSyntaxErrors) {
  // "table T { " is ten characters, then two invalid bytes, " } ", and the failing tag.
  const auto parsed = testing::parse(Rule::file, "table T { \xff\xfe } T");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().column, 16U);
  EXPECT_EQ(parsed.error().text,
            " --> 1:16\n  |\n1 | table T { \xff\xfe } T\n  |                ^---\n  |\n  = unexpected tag");
  // Outside tables and comments an invalid byte is not a token.
  const auto outside = testing::parse(Rule::file, "languagesystem DFLT dflt;\xff");
  ASSERT_FALSE(outside.ok());
  EXPECT_EQ(outside.error().column, 26U);
  const auto in_name = testing::parse(Rule::file, "@A = [a\xc3\xa9];");
  ASSERT_FALSE(in_name.ok());
  EXPECT_EQ(in_name.error().column, 8U);
}

}  // namespace
}  // namespace zarvel::fea
