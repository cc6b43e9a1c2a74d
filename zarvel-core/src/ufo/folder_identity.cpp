/*
 * Identifies a folder by device, inode and birth time through statx on Linux, returning all zeros
 * elsewhere or when the path is not a folder, and compares two such identities.
 */
#include "folder_identity.hpp"

#include "file_time.hpp"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace zarvel::ufo::detail {

FolderIdentity identify_folder(const std::filesystem::path& path) {
#if defined(__linux__)
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_TYPE | STATX_BTIME, &info) != 0 || !S_ISDIR(info.stx_mode)) {
    return {};
  }
  const std::int64_t born = (info.stx_mask & STATX_BTIME) != 0 ? stamp_ns(info.stx_btime) : 0;
  return {makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, born};
#else
  (void)path;
  return {};
#endif
}

bool same_folder(const FolderIdentity& a, const FolderIdentity& b) {
  // An inode of 0 means no folder was found, so such an identity matches nothing, not even another
  // empty one.
  if (a.inode == 0 || a.device != b.device || a.inode != b.inode) return false;
  return a.born_ns == 0 || b.born_ns == 0 || a.born_ns == b.born_ns;
}

}  // namespace zarvel::ufo::detail
