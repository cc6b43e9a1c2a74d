/*
 * Records a stamp (mode, device, inode, size, modification time) for each entry below a font
 * folder, walking it with fstatat and openat through open folder descriptors and never following
 * links. take builds the map, file_mode and folder_mode read the saved permission bits back,
 * folders_deepest_first orders folders for bottom-up work, and changes_since compares two
 * snapshots path by path. On Windows take yields no stamps, so every query answers as for a
 * missing entry.
 */
#include "tree_stamps.hpp"

#include <algorithm>
#include <cerrno>

#include "file_time.hpp"
#include "folder_listing.hpp"
#include "staged_write.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// Device and inode tell the entry itself apart, so an entry replaced at the same path differs even
// with the same size and time.
EntryStamp stamp_of(const struct stat& info) {
  return {static_cast<std::uint32_t>(info.st_mode),
          static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          stamp_ns(info.st_mtim)};
}

// Stamps what the folder open at `fd` holds under `prefix` ("" or "glyphs/"), but `unstamped`
// names; takes over `fd`.
bool stamp_folder(int fd, const std::string& prefix, const UnstampedNames* unstamped,
                  std::unordered_map<std::string, EntryStamp>& out) {
  const auto entries = list_folder_at(fd);
  const std::unordered_set<std::string_view>* skipped = nullptr;
  // Skips are looked up by the folder's own path: the prefix "glyphs/" less its slash is "glyphs".
  // The root, with an empty prefix, skips nothing.
  if (unstamped != nullptr && !prefix.empty()) {
    const auto found = unstamped->find(prefix.substr(0, prefix.size() - 1));
    if (found != unstamped->end()) skipped = &found->second;
  }
  // ok is tested before entries->size() is read, so a failed listing ends the walk at once, and fd
  // is still closed below.
  bool ok = entries.has_value();
  for (std::size_t i = 0; ok && i < entries->size(); ++i) {
    const auto& name = (*entries)[i].name;
    if (skipped != nullptr && (*entries)[i].kind == EntryKind::File && skipped->contains(name)) continue;
    struct stat info {};
    // Any failure other than ENOENT makes ok false, which ends the loop at its next test.
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = errno == ENOENT;  // gone since the listing: it is missing from the stamps
      continue;
    }
    auto relative = prefix + name;
    if (S_ISDIR(info.st_mode)) {
      // Opened through fd with O_NOFOLLOW, so a link put in the folder's place after fstatat is
      // refused rather than walked; stamp_folder closes inner, and a failed openat never reaches
      // it.
      const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ok = inner >= 0 && stamp_folder(inner, relative + "/", unstamped, out);
    }
    // The folder's own stamp is the one read before its contents were walked.
    out.emplace(std::move(relative), stamp_of(info));
  }
  ::close(fd);
  return ok;
}
#endif

bool is_folder(const EntryStamp& stamp) {
  constexpr std::uint32_t kTypeBits = 0170000;
  constexpr std::uint32_t kFolderType = 0040000;
  return (stamp.mode & kTypeBits) == kFolderType;
}

bool same_content(const EntryStamp& a, const EntryStamp& b) {
  if (a.mode != b.mode || a.inode != b.inode) return false;
  // A folder's modification time moves when an entry is added, removed or renamed.
  if (is_folder(a)) return a.modified_ns == b.modified_ns;
  // The change time also moves when a name is added or removed: a save links unchanged glyph
  // files, and the removal of the folder it replaced unlinks them again.
  return a.size == b.size && a.modified_ns == b.modified_ns;
}

// Example: a regular file stamped 0100640 gives 0640 to file_mode and kDefaultMode to folder_mode.
// Folders keep 07777, so setuid, setgid and sticky bits survive.
int mode_if(const std::unordered_map<std::string, EntryStamp>& entries, std::string_view relative, bool folder) {
  const auto found = entries.find(std::string(relative));
  if (found == entries.end()) return kDefaultMode;
#ifdef _WIN32
  (void)folder;
  return kDefaultMode;
#else
  const auto mode = static_cast<mode_t>(found->second.mode);
  if (folder ? !S_ISDIR(mode) : !S_ISREG(mode)) return kDefaultMode;
  return static_cast<int>(mode & (folder ? 07777U : 0777U));
#endif
}

}  // namespace

std::optional<TreeStamps> TreeStamps::take(const fs::path& folder, const UnstampedNames* unstamped) {
  TreeStamps stamps;
#ifdef _WIN32
  (void)folder;
#else
  const int fd = open_folder(folder);
  if (fd < 0 || !stamp_folder(fd, "", unstamped, stamps.entries_)) return std::nullopt;
#endif
  return stamps;
}

const EntryStamp* TreeStamps::find(std::string_view relative) const {
  const auto found = entries_.find(std::string(relative));
  return found == entries_.end() ? nullptr : &found->second;
}

int TreeStamps::file_mode(std::string_view relative) const { return mode_if(entries_, relative, false); }

int TreeStamps::folder_mode(std::string_view relative) const { return mode_if(entries_, relative, true); }

// Depth is the count of slashes: "glyphs/sub" (1) comes before "glyphs" (0). Equal depths sort by
// name, so the order does not depend on the unordered map.
std::vector<std::string> TreeStamps::folders_deepest_first() const {
  std::vector<std::string> folders;
  for (const auto& [relative, stamp] : entries_) {
    if (is_folder(stamp)) folders.push_back(relative);
  }
  const auto depth = [](const std::string& path) { return std::count(path.begin(), path.end(), '/'); };
  std::sort(folders.begin(), folders.end(),
            [&](const std::string& a, const std::string& b) { return depth(a) != depth(b) ? depth(a) > depth(b) : a < b; });
  return folders;
}

// The first pass finds paths that vanished or differ, the second paths that are new; the two
// cannot overlap, so after the sort each path appears once. Entries left unstamped never appear.
std::vector<std::string> TreeStamps::changes_since(const TreeStamps& earlier) const {
  std::vector<std::string> changed;
  for (const auto& [relative, stamp] : earlier.entries_) {
    const auto now = entries_.find(relative);
    if (now == entries_.end() || !same_content(stamp, now->second)) changed.push_back(relative);
  }
  for (const auto& [relative, stamp] : entries_) {
    if (!earlier.entries_.contains(relative)) changed.push_back(relative);
  }
  std::sort(changed.begin(), changed.end());
  return changed;
}

}  // namespace zarvel::ufo::detail
