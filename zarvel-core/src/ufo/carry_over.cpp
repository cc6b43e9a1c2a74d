#include "carry_over.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "file_io.hpp"
#include "folder_listing.hpp"
#include "zarvel/core/os_error.hpp"
#include "zarvel/ufo/folder_copy.hpp"
#include "zarvel/ufo/plist.hpp"

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

namespace {

using Names = std::set<std::string, std::less<>>;

// Top-level names the writer owns: written when the font has such data, left out otherwise.
bool is_writer_file(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kOwned = {
      "metainfo.plist", "fontinfo.plist", "groups.plist", "kerning.plist", "lib.plist",
      "features.fea",   "layercontents.plist", "data", "images"};
  for (const auto owned : kOwned) {
    if (name == owned) return true;
  }
  return false;
}

std::optional<PlistValue> read_plist_file(const fs::path& path) {
  const auto bytes = read_file(path, kMaxXmlBytes);
  return bytes ? parse_plist(*bytes) : std::nullopt;
}

// The UFO format the font folder states, 0 when it states none the reader knows.
std::int64_t format_version(const fs::path& folder) {
  const auto meta = read_plist_file(folder / "metainfo.plist");
  if (!meta || meta->kind != PlistValue::Kind::Dict) return 0;
  const auto* version = dict_find(meta->entries, "formatVersion");
  return version != nullptr && version->kind == PlistValue::Kind::Integer ? version->int_value : 0;
}

// Folder names of the layers the reader takes from the existing font: those its
// layercontents.plist lists from format 3 on, the default layer's alone before.
Names listed_layer_folders(const fs::path& folder) {
  Names names = {"glyphs"};
  if (format_version(folder) < 3) return names;
  const auto value = read_plist_file(folder / "layercontents.plist");
  if (!value || value->kind != PlistValue::Kind::Array) return names;
  for (const auto& item : value->items) {
    if (item.kind == PlistValue::Kind::Array && item.items.size() == 2 &&
        item.items[1].kind == PlistValue::Kind::String) {
      names.insert(item.items[1].text);
    }
  }
  return names;
}

// File names a layer's contents.plist lists; unreadable lists none, so all is carried. Where the
// writer has just written the same list into `written` (an unchanged layer), every listed file is
// there already, so they need not be named: what is there is never carried over anyway.
Names listed_glyph_files(const fs::path& layer, const fs::path& written) {
  Names names = {"contents.plist", "layerinfo.plist"};
  const auto bytes = read_file(layer / "contents.plist", kMaxXmlBytes);
  if (!bytes) return names;
  if (const auto rewritten = read_file(written / "contents.plist", kMaxXmlBytes); rewritten && *rewritten == *bytes) {
    return names;
  }
  const auto value = parse_plist(*bytes);
  if (!value || value->kind != PlistValue::Kind::Dict) return names;
  for (const auto& entry : value->entries) {
    if (entry.value.kind == PlistValue::Kind::String) names.insert(entry.value.text);
  }
  return names;
}

bool exists_here(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool is_real_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

using Failure = std::optional<std::string>;

Failure copy_failure(const std::string& relative, const std::error_code& error) {
  return "failed to carry over '" + relative + "' from the font folder: " + os_error_text(error);
}

Failure listing_failure(const fs::path& folder) {
  return "failed to list '" + folder.string() + "': " + os_error_text(std::error_code(errno, std::generic_category()));
}

// The folder's entry `name` into `written`, noted in `carried` under `relative`.
Failure copy_one(const fs::path& from, const fs::path& to, const std::string& relative,
                 std::vector<std::string>& carried) {
  if (const auto error = copy_entry(from, to)) return copy_failure(relative, error);
  carried.push_back(relative);
  return std::nullopt;
}

// An entry of the font folder that is a folder where the writer puts a file of the same name, or
// the other way round: not the font's, and replacing it would lose it.
Failure kind_clash(const fs::path& font_folder, const std::string& relative, bool is_folder) {
  return "'" + relative + "' in '" + font_folder.string() + "' is a " + (is_folder ? "folder" : "file") +
         ", but the font keeps a " + (is_folder ? "file" : "folder") +
         " under that name; saving would replace it, so the font folder was left as it was";
}

// Entries of `from` (the folder `relative` of `font_folder`) missing from `to` that are not the
// writer's own (`owned`, by name). A folder where the writer has a file ends the copy.
template <class Owned>
Failure copy_missing(const fs::path& font_folder, const fs::path& from, const fs::path& to, const std::string& relative,
                     Owned owned, std::vector<std::string>& carried) {
  // One listing of each side: a layer holds thousands of files.
  const auto entries = list_folder(from);
  if (!entries) return listing_failure(from);
  bool made = is_real_folder(to);
  std::optional<std::vector<FolderEntry>> present_entries;
  if (made && !(present_entries = list_folder(to))) return listing_failure(to);
  std::unordered_map<std::string_view, EntryKind> present;
  if (present_entries) {
    for (const auto& entry : *present_entries) present.emplace(entry.name, entry.kind);
  }
  for (const auto& entry : *entries) {
    const auto written = present.find(entry.name);
    const bool is_owned = written != present.end() || owned(entry);
    if (entry.kind == EntryKind::Folder && is_owned && (written == present.end() || written->second != EntryKind::Folder)) {
      return kind_clash(font_folder, relative + "/" + entry.name, true);
    }
    if (is_owned) continue;
    std::error_code ec;
    if (!made && !fs::create_directory(to, ec) && ec) return copy_failure(relative, ec);
    made = true;
    if (auto failure = copy_one(from / entry.name, to / entry.name, relative + "/" + entry.name, carried)) return failure;
  }
  return std::nullopt;
}

// Whether nothing but folders is below `folder`; nothing when a folder cannot be listed.
std::optional<bool> holds_only_folders(const fs::path& folder) {
  const auto entries = list_folder(folder);
  if (!entries) return std::nullopt;
  for (const auto& entry : *entries) {
    if (entry.kind != EntryKind::Folder) return false;
    const auto inner = holds_only_folders(folder / entry.name);
    if (!inner || !*inner) return inner;
  }
  return true;
}

// The folders below the data store `from` (the folder `relative`) that hold no file, into `to`:
// the store is read as its files, so the writer makes only the folders that hold one, yet the
// others are as much the font's tools' as the files.
Failure carry_empty_folders(const fs::path& from, const fs::path& to, const std::string& relative,
                            std::vector<std::string>& carried) {
  const auto empty = holds_only_folders(from);
  if (!empty) return listing_failure(from);
  if (*empty && !exists_here(to)) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (ec) return copy_failure(relative, ec);
    return copy_one(from, to, relative, carried);
  }
  const auto entries = list_folder(from);
  if (!entries) return listing_failure(from);
  for (const auto& entry : *entries) {
    if (entry.kind != EntryKind::Folder) continue;
    if (auto failure = carry_empty_folders(from / entry.name, to / entry.name, relative + "/" + entry.name, carried)) {
      return failure;
    }
  }
  return std::nullopt;
}

// Whether the writer puts a folder (true) or a file (false) at the font folder's entry `name`:
// what it has written there, or what it writes under that name when it wrote nothing this time.
// Nothing for names that are not the writer's.
std::optional<bool> writer_folder_at(const std::string& name, const fs::path& written_entry, bool listed_layer) {
  if (exists_here(written_entry)) return is_real_folder(written_entry);
  if (name == "data" || name == "images" || listed_layer) return true;
  if (is_writer_file(name)) return false;
  return std::nullopt;
}

}  // namespace

Failure carry_over(const fs::path& existing, const fs::path& written, std::vector<std::string>& carried) {
  const auto layers = listed_layer_folders(existing);
  const auto entries = list_folder(existing);
  if (!entries) return listing_failure(existing);
  for (const auto& entry : *entries) {
    const auto& text = entry.name;
    const fs::path name(text);
    const bool listed_layer = layers.contains(text);
    const bool folder = entry.kind == EntryKind::Folder;
    const auto writer_folder = writer_folder_at(text, written / name, listed_layer);
    if (writer_folder && entry.kind != EntryKind::Other && folder != *writer_folder) {
      return kind_clash(existing, text, folder);
    }
    if (text == "images" && folder) {
      // The reader leaves the folders inside the images store alone (version control keeps its
      // own there), so they are no image of the font's.
      const auto image = [](const FolderEntry& inner) { return inner.kind != EntryKind::Folder; };
      if (auto failure = copy_missing(existing, existing / name, written / name, text, image, carried)) return failure;
      continue;
    }
    if (text == "data" && folder) {
      if (auto failure = carry_empty_folders(existing / name, written / name, text, carried)) return failure;
      continue;
    }
    if (exists_here(written / name)) {
      // A layer folder the writer filled again keeps what it did not write itself.
      const bool merge = (listed_layer || text.starts_with("glyphs.")) && folder && is_real_folder(written / name);
      if (!merge) continue;
      const auto skipped = listed_layer ? listed_glyph_files(existing / name, written / name) : Names{};
      const auto listed = [&](const FolderEntry& inner) { return skipped.contains(inner.name); };
      if (auto failure = copy_missing(existing, existing / name, written / name, text, listed, carried)) return failure;
      continue;
    }
    if (is_writer_file(text) || listed_layer) continue;
    if (auto failure = copy_one(existing / name, written / name, text, carried)) return failure;
  }
  return std::nullopt;
}

}  // namespace zarvel::ufo::detail
