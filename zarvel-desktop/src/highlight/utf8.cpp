/*
 * UTF-8 helpers on byte offsets. A boundary is any offset not on a continuation byte, or past the
 * end. A character's length is its lead byte plus the continuation bytes that follow it.
 */
#include "zarvel/highlight/utf8.hpp"

namespace zarvel::highlight {

namespace {

unsigned byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool is_continuation(unsigned byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

bool is_char_boundary(std::string_view text, std::size_t pos) {
  return pos >= text.size() || !is_continuation(byte_at(text, pos));
}

std::size_t char_length_at(std::string_view text, std::size_t pos) {
  std::size_t length = 1;
  while (pos + length < text.size() && is_continuation(byte_at(text, pos + length))) ++length;
  return length;
}

}  // namespace zarvel::highlight
