/*
 * Converts a byte offset in UTF-8 text into a line and a character column, where a stray byte that
 * starts no sequence counts as one character.
 */
#include "zarvel/fea/text_position.hpp"

#include "zarvel/core/utf8.hpp"

namespace zarvel::fea {

std::size_t char_length(std::string_view text, std::size_t offset) noexcept {
  if (offset >= text.size()) return 0;
  const std::size_t length = utf8::sequence_length(text, offset);
  return length == 0 ? 1 : length;  // a stray byte is a character of its own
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
  // The column counts characters, not bytes: in "aé" (3 bytes), offset 3 gives column 1 + 2 = 3.
  result.column = 1 + char_count(text.substr(line_start, offset - line_start));
  return result;
}

}  // namespace zarvel::fea
