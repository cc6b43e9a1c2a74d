#pragma once
// Whether another program changed the font folder a save replaces: from the moment the font was
// read from it (what the font holds) or the save stamped it (what the save only carries over) to
// the moment the save's own folder stands in its place. Swapping in a folder built from what the
// old one held would undo such a change.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "layer_folders.hpp"
#include "tree_stamps.hpp"
#include "write_font.hpp"
#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo::detail {

// The font's glyph files in each of its layer folders: the save knows their stamps from the read
// and leaves them out of its own.
UnstampedNames glyph_files_of(const Font& font);

struct ChangeCheck {
  const Font& font;
  bool read_here;                // the font was read from the folder being replaced
  const TreeStamps& previous;    // that folder as the save found it
  const std::vector<RewrittenGlyph>& rewritten;  // empty before the font is written
  const std::vector<std::string>& carried;       // what the save carried over, by path
  const UnstampedNames& glyph_files;
  FolderClock clock;  // the file system's clock, read off a folder the save made
};

struct Change {
  std::string relative;  // the entry to name, by its path below the font folder
  bool retry = false;    // only entries the save carried over: a fresh attempt copies them again
};

// The first change in `folder`, the folder being replaced (or where the save has moved it).
std::optional<Change> find_change(const std::filesystem::path& folder, const ChangeCheck& check);

// The message for a change to `relative` in the font folder `target`.
std::string changed_message(const std::string& relative, const std::filesystem::path& target);

// The message for a change found only after the save's folder was swapped in, when the folder
// holding the change could not be put back: it stays at `kept_at`.
std::string change_not_undone_message(const std::string& relative, const std::filesystem::path& target,
                                      const std::filesystem::path& kept_at);

}  // namespace zarvel::ufo::detail
