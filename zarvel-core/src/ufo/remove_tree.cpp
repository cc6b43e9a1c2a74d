#include "remove_tree.hpp"

#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

bool gone(int result) { return result == 0 || errno == ENOENT; }

// Removes what the folder open at `fd` holds; takes over `fd`.
bool empty_folder(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  const int at = ::dirfd(dir);
  bool ok = true;
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    bool is_folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      is_folder = ::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    }
    if (is_folder) {
      folders.emplace_back(name);
    } else if (!gone(::unlinkat(at, name, 0))) {
      ok = false;
    }
  }
  for (const auto& name : folders) {
    // O_NOFOLLOW: a folder swapped for a link meanwhile is not entered.
    const int inner = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
      ok = empty_folder(inner) && ok;
    } else if (errno != ENOENT) {
      ok = false;
    }
    ok = gone(::unlinkat(at, name.c_str(), AT_REMOVEDIR)) && ok;
  }
  ::closedir(dir);
  return ok;
}

}  // namespace
#endif

bool remove_tree(const fs::path& folder) {
#ifndef _WIN32
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
