#include "zarvel/highlight/utf8.hpp"

namespace zarvel::highlight {

namespace {

unsigned byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool is_continuation(unsigned byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const unsigned lead = byte_at(text, i);
    if (lead < 0x80U) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned low = 0x80U;  // allowed range of the second byte, to rule out overlongs and surrogates
    unsigned high = 0xBFU;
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
      return false;
    }
    if (n - i < length) return false;
    const unsigned second = byte_at(text, i + 1);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (!is_continuation(byte_at(text, i + k))) return false;
    }
    i += length;
  }
  return true;
}

bool is_char_boundary(std::string_view text, std::size_t pos) {
  return pos >= text.size() || !is_continuation(byte_at(text, pos));
}

std::size_t char_length_at(std::string_view text, std::size_t pos) {
  std::size_t length = 1;
  while (pos + length < text.size() && is_continuation(byte_at(text, pos + length))) ++length;
  return length;
}

}  // namespace zarvel::highlight
