// Text is taken as text only when it is valid UTF-8, and the XML writer decodes it to check
// each character; both go through the one decoder.
#include <gtest/gtest.h>

#include <string>

#include "zarvel/core/utf8.hpp"

namespace zarvel::utf8 {
namespace {

TEST(Utf8Text, AcceptsOnlyWellFormedSequences) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"feature liga { sub f i by f_i; } liga;\n", true},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},  // é € 😀
      {"\xF4\x8F\xBF\xBF", true},                      // U+10FFFF
      {"\xFF", false},
      {"\xC3", false},                  // cut short
      {"\xC3\x28", false},              // bad continuation
      {"\xC0\xAF", false},              // overlong "/"
      {"\xE0\x80\xAF", false},          // overlong, three bytes
      {"\xED\xA0\x80", false},          // surrogate
      {"\xF4\x90\x80\x80", false},      // past U+10FFFF
      {"abc\x80", false},               // stray continuation
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(Utf8Text, DecodesTheCodePointAtAnOffset) {
  struct Case {
    std::string bytes;
    std::size_t offset;
    char32_t code_point;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", 0, U'a', 1},
      {std::string(1, '\0'), 0, 0, 1},
      {"x\xC3\xA9", 1, U'\u00E9', 2},
      {"\xDF\xBF", 0, 0x7FF, 2},               // highest two-byte
      {"\xE0\xA0\x80", 0, 0x800, 3},           // lowest three-byte
      {"\xE2\x82\xAC", 0, U'\u20AC', 3},
      {"\xEF\xBF\xBF", 0, 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0, 0x10000, 4},     // lowest four-byte
      {"\xF0\x9F\x98\x80", 0, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4},
      {"\xC0\xAF", 0, 0, 0},                   // overlong
      {"\xED\xA0\x80", 0, 0, 0},               // surrogate
      {"\xF4\x90\x80\x80", 0, 0, 0},           // past U+10FFFF
      {"\xE2\x82", 0, 0, 0},                   // cut short
      {"\xC3\xA9", 1, 0, 0},                   // inside a character
  };
  for (const auto& c : cases) {
    const auto decoded = decode(c.bytes, c.offset);
    EXPECT_EQ(decoded.length, c.length) << ::testing::PrintToString(c.bytes);
    if (c.length != 0) {
      EXPECT_EQ(decoded.code_point, c.code_point) << ::testing::PrintToString(c.bytes);
    }
  }
}

}  // namespace
}  // namespace zarvel::utf8
