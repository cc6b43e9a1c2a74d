#pragma once
// What the reader saw of a font folder, noted entry by entry as it reads, and whether another
// program has changed any of it since: a save that wrote back what the reader saw over such a
// change would undo it.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "folder_identity.hpp"
#include "layer_folders.hpp"
#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo::detail {

// Notes entries into a FolderSeen, from the reader's several threads.
class SeenNotes {
 public:
  explicit SeenNotes(FolderSeen& seen) : seen_(seen) {}
  void note(std::string relative, EntrySeen entry);

 private:
  std::mutex lock_;
  FolderSeen& seen_;
};

// What is at `path` now, never through a link: a folder, a file (Unread) or nothing; anything
// else (a link, a pipe) counts as a file with its own stamp. `read_from_ns`: the steady clock
// before the stamp was taken.
EntrySeen stamp_entry(const std::filesystem::path& path, std::int64_t read_from_ns);

inline FolderIdentity identity_of(const FolderSeen& seen) { return {seen.device, seen.inode, seen.born_ns}; }

// Whether the regular file `relative` in the open folder `folder` is still the file the reader
// stamped, by its stamp alone. `changed_time`: whether the change time counts, which a save's own
// link to the file moves.
bool same_stamp(int folder, const std::string& relative, const io::FileStamp& stamp, bool changed_time);

// Whether the regular file `relative` in the open folder `folder` still holds what the reader
// saw: the same file with the same stamp and, where a write right after the read could have left
// the stamp as it was (`clock`), the same bytes.
bool still_as_read(int folder, const std::string& relative, const FileSeen& seen, const FolderClock& clock,
                   bool changed_time);

// The entries of `seen` that are no longer in `folder` (the font folder the reader read, or where
// a save has moved it) as the reader saw them, files before folders, by their paths below it.
std::vector<std::string> changes_since_read(const std::filesystem::path& folder, const FolderSeen& seen,
                                            const FolderClock& clock);

}  // namespace zarvel::ufo::detail
