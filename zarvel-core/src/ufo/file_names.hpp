#pragma once
// File and folder names for glyphs and layers that are safe on every common file system.
#include <set>
#include <string>
#include <string_view>

namespace zarvel::ufo::detail {

// Lower-cased (ASCII) form used to detect names that clash on case-insensitive systems.
std::string fold_case(std::string_view name);

// `prefix` + a file-system-safe form of `user_name` + `suffix`, unique against `taken`
// (folded names), which receives the result's folded form.
std::string user_name_to_file_name(std::string_view user_name, std::set<std::string>& taken,
                                   std::string_view prefix, std::string_view suffix);

// A stored file or folder name that stays inside its folder.
bool is_plain_file_name(std::string_view name);

}  // namespace zarvel::ufo::detail
