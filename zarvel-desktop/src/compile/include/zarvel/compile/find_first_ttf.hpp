#pragma once
#include <filesystem>
#include <optional>

namespace zarvel::compile {

// The first file whose extension is exactly "ttf" under `dir`, depth first in listing order
// (links to folders are followed). None when there is none or `dir` cannot be listed.
std::optional<std::filesystem::path> find_first_ttf(const std::filesystem::path& dir);

}  // namespace zarvel::compile
