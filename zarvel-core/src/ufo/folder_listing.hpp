#pragma once
// One listing of a folder's entries, each with the type the listing already carries: a layer holds
// thousands of files, and a status call or a path object per entry would be most of the cost of
// walking it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zarvel::ufo::detail {

enum class EntryKind { Folder, File, Other };  // Other: links and the rest, never followed

struct FolderEntry {
  std::string name;
  EntryKind kind;
};

// The entries of `folder` but "." and ".."; none when it cannot be listed to the end.
std::optional<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);

#ifndef _WIN32
// list_folder for the folder open at `fd`, which stays open.
std::optional<std::vector<FolderEntry>> list_folder_at(int fd);

// The folder itself, never through a link in its place; -1 when it cannot be opened.
int open_folder(const std::filesystem::path& folder);
#endif

}  // namespace zarvel::ufo::detail
