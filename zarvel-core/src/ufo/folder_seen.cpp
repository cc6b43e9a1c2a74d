/*
 * Records how the reader found each file and folder of a font, and later checks them against the
 * disk to find entries another program changed. SeenNotes gathers entries under a lock, and
 * stamp_entry takes an entry's stamp. changes_since_read opens the font folder once and judges
 * each recorded entry through that descriptor by its kind. For files that were read it uses
 * still_as_read, which compares stamps and then, unless the file had settled before its read, the
 * hash of its bytes.
 */
#include "folder_seen.hpp"

#include <utility>

#include "file_hash.hpp"
#include "file_time.hpp"
#include "folder_listing.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

void SeenNotes::note(std::string relative, EntrySeen entry) {
  // The lock lets several readers note entries at once; a later note for the same path replaces
  // the earlier one.
  const std::lock_guard guard(lock_);
  seen_.entries.insert_or_assign(std::move(relative), std::move(entry));
}

namespace {

#ifndef _WIN32
io::FileStamp stamp_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size), stamp_ns(info.st_mtim), stamp_ns(info.st_ctim)};
}

bool is_folder_entry(const EntrySeen& entry) { return entry.kind == EntrySeen::Kind::Folder; }

// Whether the entry at `relative` in the open folder `root` is as the reader saw it.
bool entry_as_seen(int root, const std::string& relative, const EntrySeen& entry, const FolderClock& clock) {
  struct stat info {};
  const bool there = ::fstatat(root, relative.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  switch (entry.kind) {
    // Missing holds only when the lookup failed with ENOENT; any other error counts the entry as
    // changed.
    case EntrySeen::Kind::Missing: return !there && errno == ENOENT;
    case EntrySeen::Kind::File: return there && still_as_read(root, relative, entry.seen, clock, true);
    // An entry that was stamped but not read must keep its whole stamp, change time included, and
    // must not have become a folder.
    case EntrySeen::Kind::Unread: return there && !S_ISDIR(info.st_mode) && stamp_of(info) == entry.seen.stamp;
    case EntrySeen::Kind::Folder: {
      // A folder's times move when an entry is added, removed or renamed in it.
      const auto now = stamp_of(info);
      const auto& then = entry.seen.stamp;
      return there && S_ISDIR(info.st_mode) && now.device == then.device && now.inode == then.inode &&
             now.modified_ns == then.modified_ns && now.changed_ns == then.changed_ns;
    }
  }
  return false;
}
#endif

}  // namespace

EntrySeen stamp_entry(const fs::path& path, std::int64_t read_from_ns) {
  EntrySeen entry;
#ifdef _WIN32
  (void)path;
  (void)read_from_ns;
#else
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return entry;
  // Anything that is not a folder is stamped as Unread, to be checked later by its stamp alone.
  entry.kind = S_ISDIR(info.st_mode) ? EntrySeen::Kind::Folder : EntrySeen::Kind::Unread;
  entry.seen.stamp = stamp_of(info);
  entry.seen.read_from_ns = read_from_ns;
#endif
  return entry;
}

bool same_stamp(int folder, const std::string& relative, const io::FileStamp& stamp, bool changed_time) {
#ifdef _WIN32
  (void)folder;
  (void)relative;
  (void)stamp;
  (void)changed_time;
  return true;
#else
  struct stat info {};
  if (::fstatat(folder, relative.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return false;
  const auto now = stamp_of(info);
  // With changed_time false, the change time is left out of the comparison.
  return now.device == stamp.device && now.inode == stamp.inode && now.size == stamp.size &&
         now.modified_ns == stamp.modified_ns && (!changed_time || now.changed_ns == stamp.changed_ns);
#endif
}

bool still_as_read(int folder, const std::string& relative, const FileSeen& seen, const FolderClock& clock,
                   bool changed_time) {
  if (!same_stamp(folder, relative, seen.stamp, changed_time)) return false;
  // Otherwise equal stamps do not prove equal bytes, so the file is hashed again and compared with
  // the hash kept at the read.
  if (settled_before_read(seen, clock)) return true;
#ifdef _WIN32
  return true;
#else
  const auto hash = hash_file_at(folder, relative.c_str());
  return hash && *hash == FileHash{seen.hash_low, seen.hash_high};
#endif
}

std::vector<std::string> changes_since_read(const fs::path& folder, const FolderSeen& seen, const FolderClock& clock) {
  std::vector<std::string> changed;
#ifdef _WIN32
  (void)folder;
  (void)seen;
  (void)clock;
#else
  const int root = open_folder(folder);
  // When the font folder itself cannot be opened, the change is reported as ".", meaning the
  // folder as a whole.
  if (root < 0) return {"."};
  // Files first: a file replaced in a folder moves the folder's times too, and the file is what
  // a message should name.
  for (const bool folders : {false, true}) {
    for (const auto& [relative, entry] : seen.entries) {
      if (is_folder_entry(entry) == folders && !entry_as_seen(root, relative, entry, clock)) changed.push_back(relative);
    }
  }
  ::close(root);
#endif
  return changed;
}

}  // namespace zarvel::ufo::detail
