#include "change_checks.hpp"

#include <algorithm>

#include "folder_listing.hpp"
#include "folder_seen.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

namespace {

bool is_below(const std::string& path, const std::string& folder) {
  return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

// Changes that a fresh attempt takes in: only entries that were carried over, copied again then.
// Another program's change to one of the font's own files would be undone by writing the font
// again, so that ends the save instead.
bool only_carried(const std::vector<std::string>& changes, const std::vector<std::string>& carried) {
  return std::all_of(changes.begin(), changes.end(), [&](const std::string& change) {
    return std::any_of(carried.begin(), carried.end(), [&](const std::string& entry) { return is_below(change, entry); });
  });
}

bool is_folder_stamp(const EntryStamp* stamp) {
  constexpr std::uint32_t kTypeBits = 0170000;
  constexpr std::uint32_t kFolderType = 0040000;
  return stamp != nullptr && (stamp->mode & kTypeBits) == kFolderType;
}

#ifndef _WIN32
// The first glyph file of `folder`, written again by the save, that another program replaced,
// rewrote or removed since the font was read from it: writing the font would put back what the
// reader saw. Linked files are the very files the reader saw or hold the same bytes.
std::optional<std::string> rewritten_glyph_changed(int folder, const ChangeCheck& check) {
  for (const auto& [relative, seen] : check.rewritten) {
    if (!still_as_read(folder, relative, *seen, check.clock, false)) return relative;
  }
  return std::nullopt;
}

// The layer read from the folder `directory`, if any.
const Layer* layer_read_from(const Font& font, const std::string& directory) {
  for (const auto& layer : font.layers) {
    if (layer.directory == directory) return &layer;
  }
  return nullptr;
}

// The first glyph file of `layer` that is no longer the file the reader saw, if any: its folder's
// times tell only that something in it changed.
std::optional<std::string> replaced_glyph_in(int folder, const Layer& layer) {
  for (const auto& [name, file] : layer.files) {
    const auto relative = layer.directory + "/" + file.name;
    if (!file.seen || !same_stamp(folder, relative, file.seen->stamp, false)) return relative;
  }
  return std::nullopt;
}

// The first entry the font was read from that changed. A layer folder whose glyph files all are
// still the ones read has changed only in what the save carries over, which its own stamps cover.
std::optional<std::string> first_change_since_read(int fd, const fs::path& folder, const ChangeCheck& check) {
  for (const auto& changed : changes_since_read(folder, check.font.seen, check.clock)) {
    const auto* layer = layer_read_from(check.font, changed);
    if (layer == nullptr) return changed;
    if (auto glyph = replaced_glyph_in(fd, *layer)) return glyph;
  }
  return std::nullopt;
}

#endif

// Of the changes between two stamps, the first that is no folder, since a folder changes with
// what is in it.
std::string name_to_show(const std::vector<std::string>& changes, const TreeStamps* now, const TreeStamps& earlier) {
  for (const auto& change : changes) {
    const auto* stamp = now != nullptr ? now->find(change) : nullptr;
    if (stamp == nullptr) stamp = earlier.find(change);
    if (!is_folder_stamp(stamp)) return change;
  }
  return changes.front();
}

// The first change of the files and folders the font was read from.
std::optional<Change> find_change_since_read(const fs::path& folder, const ChangeCheck& check) {
#ifdef _WIN32
  (void)folder;
  (void)check;
#else
  if (!check.read_here) return std::nullopt;
  const int fd = open_folder(folder);
  if (fd < 0) return Change{"."};
  auto changed = rewritten_glyph_changed(fd, check);
  if (!changed) changed = first_change_since_read(fd, folder, check);
  ::close(fd);
  if (changed) return Change{std::move(*changed)};
#endif
  return std::nullopt;
}

}  // namespace

UnstampedNames glyph_files_of(const Font& font) {
  UnstampedNames names;
  for (const auto& layer : font.layers) {
    if (layer.directory.empty()) continue;
    auto& files = names[layer.directory];
    for (const auto& [name, file] : layer.files) files.insert(file.name);
  }
  return names;
}

std::optional<Change> find_change(const fs::path& folder, const ChangeCheck& check) {
  if (auto change = find_change_since_read(folder, check)) return change;
  const auto now = TreeStamps::take(folder, &check.glyph_files);
  if (!now) return Change{"."};
  const auto changes = now->changes_since(check.previous);
  if (changes.empty()) return std::nullopt;
  return Change{name_to_show(changes, &*now, check.previous), only_carried(changes, check.carried)};
}

std::string changed_message(const std::string& relative, const fs::path& target) {
  return "'" + relative + "' in '" + target.string() +
         "' was changed by another program while the font was being saved; the font folder was left as it was";
}

std::string change_not_undone_message(const std::string& relative, const fs::path& target, const fs::path& kept_at) {
  return "'" + relative + "' in '" + target.string() +
         "' was changed by another program while the font was being saved, and the folder holding that change " +
         "could not be put back in place: it is at '" + kept_at.string() + "'";
}

}  // namespace zarvel::ufo::detail
