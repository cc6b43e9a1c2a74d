// Trimming feature text and compiler lines the way the program trims Unicode text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zarvel/compile/unicode_text.hpp"

namespace {

TEST(TrimUnicodeWhitespace, TrimsEveryWhiteSpaceCharacterAtBothEndsOnly) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"\n\n  feature liga {} liga;\n", "feature liga {} liga;"},
      {"a  b", "a  b"},
      {"\xC2\x85\xC2\xA0x\xE2\x80\x83\xE2\x80\xA8\xE3\x80\x80", "x"},  // NEL, NBSP, em space, LS, ideographic
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},       // zero-width space is not white space
      {" \xFF \xE2\x82 ", "\xFF \xE2\x82"},                             // broken sequences are kept, not eaten
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(zarvel::compile::trim_unicode_whitespace(text), trimmed) << text;
}

}  // namespace
