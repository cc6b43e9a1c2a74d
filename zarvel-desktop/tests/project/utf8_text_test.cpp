// The feature file is taken as text only when it is valid UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "zarvel/project/utf8_text.hpp"

namespace zarvel::project {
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
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace zarvel::project
