#include "remove_tree.hpp"

#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "folder_listing.hpp"
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

bool gone(int result) { return result == 0 || errno == ENOENT; }

// Removes what the folder open at `fd` holds; takes over `fd`. A folder kept read-only (a save
// keeps modes) is made writable for its owner first, or nothing in it could be removed.
bool empty_folder(int fd) {
  struct stat info {};
  constexpr mode_t kOwnerAll = S_IRWXU;
  if (::fstat(fd, &info) == 0 && (info.st_mode & kOwnerAll) != kOwnerAll) ::fchmod(fd, (info.st_mode & 07777U) | kOwnerAll);
  const auto entries = list_folder_at(fd);
  if (!entries) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  for (const auto& entry : *entries) {
    const char* name = entry.name.c_str();
    if (entry.kind != EntryKind::Folder) {
      ok = gone(::unlinkat(fd, name, 0)) && ok;
      continue;
    }
    // O_NOFOLLOW: a folder swapped for a link meanwhile is not entered.
    const int inner = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
      ok = empty_folder(inner) && ok;
    } else if (errno != ENOENT) {
      ok = false;
    }
    ok = gone(::unlinkat(fd, name, AT_REMOVEDIR)) && ok;
  }
  ::close(fd);
  return ok;
}

}  // namespace
#endif

bool remove_tree(const fs::path& folder) {
#ifndef _WIN32
  const int fd = open_folder(folder);
  if (fd >= 0 && empty_folder(fd) && gone(::rmdir(folder.c_str()))) return true;
  if (fd < 0 && errno == ENOENT) return true;
#endif
  // Anything else (not a folder, nesting deeper than the open files allowed, another system):
  // the standard library's removal, which also never follows links.
  std::error_code ec;
  fs::remove_all(folder, ec);
  return !ec;
}

}  // namespace zarvel::ufo::detail
