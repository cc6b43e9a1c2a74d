#include "carry_over.hpp"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "file_io.hpp"
#include "folder_listing.hpp"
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

// Folder names of the layers the existing font lists ("glyphs" for every format).
Names listed_layer_folders(const fs::path& folder) {
  Names names = {"glyphs"};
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

// Entries of `from` missing from `to`, other than `skipped` ones.
bool copy_missing(const fs::path& from, const fs::path& to, const Names& skipped) {
  // One listing of each side: a layer holds thousands of files.
  const auto present_entries = list_folder(to);
  const auto entries = list_folder(from);
  if (!present_entries || !entries) return false;
  std::unordered_set<std::string_view> present;
  for (const auto& entry : *present_entries) present.insert(entry.name);
  for (const auto& entry : *entries) {
    if (skipped.contains(entry.name) || present.contains(entry.name)) continue;
    if (copy_entry(from / entry.name, to / entry.name)) return false;
  }
  return true;
}

}  // namespace

bool carry_over(const fs::path& existing, const fs::path& written) {
  const auto layers = listed_layer_folders(existing);
  std::error_code ec;
  for (fs::directory_iterator it(existing, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename();
    const auto text = name.string();
    const bool listed_layer = layers.contains(text);
    if (exists_here(written / name)) {
      // A layer folder the writer filled again keeps what it did not write itself.
      const bool merge = (listed_layer || text.starts_with("glyphs.")) && is_real_folder(it->path()) &&
                         is_real_folder(written / name);
      if (merge && !copy_missing(it->path(), written / name, listed_layer ? listed_glyph_files(it->path(), written / name) : Names{})) {
        return false;
      }
      continue;
    }
    if (is_writer_file(text) || listed_layer) continue;
    if (copy_entry(it->path(), written / name)) return false;
  }
  return !ec;
}

}  // namespace zarvel::ufo::detail
