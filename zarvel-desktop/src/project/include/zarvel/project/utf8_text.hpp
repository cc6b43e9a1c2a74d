#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel::project {

bool is_valid_utf8(std::string_view bytes);

// The whole file as text; nothing when it cannot be read or is not valid UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& file);

}  // namespace zarvel::project
