/*
 * Lists a folder's entries with their kinds: on Windows through a directory iterator, elsewhere
 * through readdir, starting from a path or from an already open descriptor. Entries are classified
 * without following links, and any error before the end makes the whole listing none.
 */
#include "folder_listing.hpp"

#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

#ifdef _WIN32

std::optional<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (ec) return std::nullopt;
    const auto kind = fs::is_directory(status)      ? EntryKind::Folder
                      : fs::is_regular_file(status) ? EntryKind::File
                                                    : EntryKind::Other;
    entries.push_back({it->path().filename().string(), kind});
  }
  if (ec) return std::nullopt;
  return entries;
}

#else

namespace {

// Takes over `dir`.
std::optional<std::vector<FolderEntry>> list_open(DIR* dir) {
  if (dir == nullptr) return std::nullopt;
  std::vector<FolderEntry> entries;
  bool listed = true;
  // readdir returns null both at the end and on an error, so errno is cleared before each call and
  // checked after the loop to tell the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    auto type = entry->d_type;
    if (type == DT_UNKNOWN) {  // file systems that do not say
      struct stat info {};
      if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        listed = false;
        break;
      }
      // Anything that is neither a folder nor a regular file is marked as a link here, and so
      // falls into Other with the rest.
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
    }
    entries.push_back({name, type == DT_DIR ? EntryKind::Folder : type == DT_REG ? EntryKind::File : EntryKind::Other});
    errno = 0;
  }
  listed = listed && errno == 0;
  ::closedir(dir);
  if (!listed) return std::nullopt;
  return entries;
}

}  // namespace

std::optional<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
  return list_open(::opendir(folder.c_str()));
}

std::optional<std::vector<FolderEntry>> list_folder_at(int fd) {
  // fdopendir takes over the descriptor it is given, and closedir later closes it, so a duplicate
  // is handed over to keep the caller's fd open.
  const int own = ::dup(fd);
  if (own < 0) return std::nullopt;
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    ::close(own);
    return std::nullopt;
  }
  return list_open(dir);
}

int open_folder(const fs::path& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

#endif

}  // namespace zarvel::ufo::detail
