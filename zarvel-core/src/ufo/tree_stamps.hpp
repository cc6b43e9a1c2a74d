#pragma once
// What a font folder held when a save began, entry by entry: the save gives each file it writes
// again the mode it had, and before swapping its folder in checks that nobody changed the old
// one meanwhile, since swapping would undo that change.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zarvel::ufo::detail {

struct EntryStamp {
  std::uint32_t mode = 0;  // type and permission bits
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
};

// Names inside folders of the tree ("glyphs" -> {"a.glif", ...}) that are not stamped.
using UnstampedNames = std::unordered_map<std::string, std::unordered_set<std::string_view>>;

// Every entry below a folder by its path relative to it ("glyphs/a.glif"); links are stamped
// as links, never followed.
class TreeStamps {
 public:
  // Nothing when some folder below `folder` cannot be listed to the end. `unstamped`: entries
  // left out (a font's glyph files, thousands, whose stamps the save knows from the read); that
  // one was added, removed or replaced still shows in their folder's modification time.
  static std::optional<TreeStamps> take(const std::filesystem::path& folder, const UnstampedNames* unstamped = nullptr);

  // The permission bits `relative` had as a regular file (as a folder with `folder`), or
  // kDefaultMode when it held no such entry.
  [[nodiscard]] int file_mode(std::string_view relative) const;
  [[nodiscard]] int folder_mode(std::string_view relative) const;

  // Relative paths of the folders, each after every folder below it.
  [[nodiscard]] std::vector<std::string> folders_deepest_first() const;

  // The entry at `relative`, if any.
  [[nodiscard]] const EntryStamp* find(std::string_view relative) const;

  // Entries added, removed, replaced, rewritten or given another mode since `earlier` was taken.
  [[nodiscard]] std::vector<std::string> changes_since(const TreeStamps& earlier) const;

 private:
  std::unordered_map<std::string, EntryStamp> entries_;
};

}  // namespace zarvel::ufo::detail
