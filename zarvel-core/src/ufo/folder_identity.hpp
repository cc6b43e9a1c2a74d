#pragma once
// Which folder is at a path: its inode, and its birth time, which tells it from a later folder
// that was given the same inode number after the first one was removed.
#include <cstdint>
#include <filesystem>

namespace zarvel::ufo::detail {

struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t born_ns = 0;  // 0: the file system keeps no birth time
  bool operator==(const FolderIdentity&) const = default;
};

// The folder at `path`, a link to one followed; all 0 when there is none.
FolderIdentity identify_folder(const std::filesystem::path& path);

// Whether the two name the same folder. Where either lacks a birth time (ramfs, many network
// file systems), device and inode decide.
bool same_folder(const FolderIdentity& a, const FolderIdentity& b);

}  // namespace zarvel::ufo::detail
