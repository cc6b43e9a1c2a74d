#pragma once
// The highlighter works on UTF-8 text; Oniguruma must never see a broken sequence.
#include <cstddef>
#include <string_view>

namespace zarvel::highlight {

// Whether `pos` starts a character (or is the end) of valid UTF-8 `text`.
bool is_char_boundary(std::string_view text, std::size_t pos);

// Byte length of the character that starts at `pos` of valid UTF-8 `text`.
std::size_t char_length_at(std::string_view text, std::size_t pos);

}  // namespace zarvel::highlight
