#pragma once
// Characters, lines and columns of UTF-8 text. A byte that does not start a well-formed
// UTF-8 sequence counts as one character of its own, so arbitrary bytes never stall a scan.
#include <cstddef>
#include <string_view>

namespace zarvel::fea {

// Length in bytes of the character at `offset` (1 to 4); 0 at or past the end.
std::size_t char_length(std::string_view text, std::size_t offset) noexcept;

// Number of characters in `text`.
std::size_t char_count(std::string_view text) noexcept;

struct LineColumn {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Both from 1. A line break is LF or CR LF; a lone CR is an ordinary character.
LineColumn line_column(std::string_view text, std::size_t offset) noexcept;

}  // namespace zarvel::fea
