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
  Failed,     // nothing changed, or the old folder is back at `target`
  Stranded,   // the old folder could not be moved back: it is at `aside`, nothing at `target`
};

// Swaps in one step where the file system can. Where it refuses the exchange, moves the old
// folder to `aside` (a name that marks it as the font moved aside, see restore_moved_aside),
// `incoming` into its place, and then the old folder on to `incoming`'s former name, where its
// removal takes it: only while the target is missing does a folder carry the `aside` name. On
// Exchanged `old_at` says where the old folder is: `incoming` or, if that last move failed,
// `aside`.
Swap swap_folders(const std::filesystem::path& incoming, const std::filesystem::path& target,
                  const std::filesystem::path& aside, std::filesystem::path& old_at);

// The steps of a swap between which a kill leaves different folders behind.
enum class SwapStep {
  Ready,         // nothing moved yet
  OldMovedAside, // the two-move fallback only: nothing at the target
  NewInPlace,    // the new folder at the target, the old one at `incoming`'s name or `aside`
  OldRenamed,    // the two-move fallback only: the old folder at `incoming`'s name
};

// For the tests of what a save killed at each step leaves: the exchange refused as a file system
// without it would, and a call at each step. Untouched outside the tests.
struct SwapTestSeam {
  bool refuse_exchange = false;
  void (*at_step)(SwapStep) = nullptr;
};
SwapTestSeam& swap_test_seam();

}  // namespace zarvel::ufo::detail
