#include "zarvel/fea/text_position.hpp"

namespace zarvel::fea {

namespace {
bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }
}  // namespace

std::size_t char_length(std::string_view text, std::size_t offset) noexcept {
  if (offset >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80U) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80U;   // bounds of the second byte reject overlongs,
  unsigned char high = 0xBFU;  // surrogates and values above U+10FFFF
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    return 1;
  }
  if (text.size() - offset < length) return 1;
  const auto second = static_cast<unsigned char>(text[offset + 1]);
  if (second < low || second > high) return 1;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(static_cast<unsigned char>(text[offset + i]))) return 1;
  }
  return length;
}

std::size_t char_count(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); offset += char_length(text, offset)) ++count;
  return count;
}

LineColumn line_column(std::string_view text, std::size_t offset) noexcept {
  if (offset > text.size()) offset = text.size();
  LineColumn result;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++result.line;
      line_start = i + 1;
    }
  }
  result.column = 1 + char_count(text.substr(line_start, offset - line_start));
  return result;
}

}  // namespace zarvel::fea
