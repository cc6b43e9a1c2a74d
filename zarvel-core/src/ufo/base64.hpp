#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::ufo::detail {

void append_base64(std::string& out, const std::vector<std::uint8_t>& data);
// Ignores whitespace; nothing for any other character outside the alphabet or bad padding.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace zarvel::ufo::detail
