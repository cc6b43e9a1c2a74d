#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel::ufo::detail {

std::optional<std::string> read_file(const std::filesystem::path& path);
bool write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zarvel::ufo::detail
