#pragma once
// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), shared by every
// reader of text in the program. Inline: the highlighter and the parser call it per character.
#include <cstddef>
#include <string_view>

namespace zarvel::utf8 {

// Byte length (1 to 4) of the well-formed character at `offset`, or 0 when the bytes there do
// not form one. `offset` must lie inside `text`.
inline std::size_t sequence_length(std::string_view text, std::size_t offset) noexcept {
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
    return 0;
  }
  if (text.size() - offset < length) return 0;
  const auto second = static_cast<unsigned char>(text[offset + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((static_cast<unsigned char>(text[offset + i]) & 0xC0U) != 0x80U) return 0;
  }
  return length;
}

// The code point of the well-formed character at `offset` with its byte length, or a length
// of 0 when the bytes there do not form one. `offset` must lie inside `text`.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};

inline Decoded decode(std::string_view text, std::size_t offset) noexcept {
  const std::size_t length = sequence_length(text, offset);
  if (length <= 1) return {length == 1 ? static_cast<unsigned char>(text[offset]) : char32_t{0}, length};
  // The lead byte keeps 7 - length bits; each continuation byte adds 6.
  char32_t code_point = static_cast<unsigned char>(text[offset]) & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(text[offset + i]) & 0x3FU);
  }
  return {code_point, length};
}

inline bool is_valid(std::string_view text) noexcept {
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t length = sequence_length(text, offset);
    if (length == 0) return false;
    offset += length;
  }
  return true;
}

}  // namespace zarvel::utf8
