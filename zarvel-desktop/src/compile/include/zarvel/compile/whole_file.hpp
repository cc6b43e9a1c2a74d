#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "zarvel/core/result.hpp"

namespace zarvel::compile {

using FontBytes = std::vector<std::uint8_t>;

// Creates the file or replaces its content. Answers the system's error, or none.
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view bytes);

Result<FontBytes, std::error_code> read_whole_file(const std::filesystem::path& path);

}  // namespace zarvel::compile
