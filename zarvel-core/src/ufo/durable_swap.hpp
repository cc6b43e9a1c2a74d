#pragma once
// Putting a completely written folder in place of another so that a crash or power cut at
// any moment leaves one of the two whole at the target path.
#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace zarvel::ufo::detail {

// Files already on the disk: names of files by the folder holding them.
using FlushedFiles = std::map<std::filesystem::path, std::unordered_set<std::string>>;

// Forces every file and folder below `folder` (itself included) to the disk, but for the files
// in `flushed` (folders below `folder`), which are there already.
bool flush_tree(const std::filesystem::path& folder, const FlushedFiles& flushed = {});

// Forces the entries of the folder holding `path` (a rename's effect) to the disk.
bool flush_parent(const std::filesystem::path& path);

enum class Swap {
  Exchanged,  // `incoming` is at `target`; the old folder is at `incoming`'s former path
  Moved,      // `target` did not exist; `incoming` is now at it
  Failed,     // nothing changed
};

// Swaps in one step where the file system can; elsewhere (it refuses the exchange) moves
// the old folder to `spare` first, and back again if the second move fails. On Exchanged the
// old folder is at `incoming` or, after the fallback, at `spare`: `old_at` says which.
// `try_exchange` false takes the fallback directly (for its tests).
Swap swap_folders(const std::filesystem::path& incoming, const std::filesystem::path& target,
                  const std::filesystem::path& spare, std::filesystem::path& old_at,
                  bool try_exchange = true);

}  // namespace zarvel::ufo::detail
