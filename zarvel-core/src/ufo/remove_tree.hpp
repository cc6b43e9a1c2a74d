#pragma once
#include <filesystem>

namespace zarvel::ufo::detail {

// Removes `folder` and everything below it, never following a link; true when it is gone.
// A replaced font folder holds thousands of files: entries are removed by the type the folder
// listing gives, without a status call each.
bool remove_tree(const std::filesystem::path& folder);

}  // namespace zarvel::ufo::detail
