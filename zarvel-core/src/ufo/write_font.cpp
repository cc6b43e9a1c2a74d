/*
 * Writes an in-memory font as a UFO 3 folder tree into an empty folder, and answers a message for
 * the first failure found. write_font first checks the lib and the font info, then writes the
 * font-wide files and the layers side by side, then the data and images stores. Every file goes
 * through Output, which takes its permission bits from the previous tree and writes it flushed
 * when flushing is asked for. Each layer gets its folder name, and each glyph its file name, in
 * order and unique under case folding. The glyph files are then encoded in parallel.
 */
#include "write_font.hpp"

#include <array>
#include <cmath>
#include <set>
#include <system_error>

#include "file_io.hpp"
#include "file_names.hpp"
#include "glif_io.hpp"
#include "layer_folders.hpp"
#include "parallel.hpp"
#include "staged_write.hpp"
#include "zarvel/core/os_error.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

namespace {

// Answered both when the font's own lib sets the key and when a glyph write reports
// GlifWrite::ManagedLibKey.
constexpr std::string_view kManagedKeyMessage =
    "the lib key 'public.objectLibs' is managed by the UFO writer and must not be set by hand";

using Failure = std::optional<std::string>;

// Where the save flushes (`flushed` given), each written file starts on its way to the disk at
// once, and a linked one has its data flushed and is listed as done. A file takes the mode of
// the one it replaces in `previous`, where that held one.
struct Output {
  // Null means no flushing; otherwise it collects, per layer folder, the names of glyph files that
  // were linked rather than written.
  FlushedFiles* flushed = nullptr;
  const TreeStamps* previous = nullptr;
  // With no previous tree every file gets kDefaultMode; otherwise the previous tree decides by the
  // path below the font folder, such as "glyphs/a.glif".
  [[nodiscard]] int mode_of(std::string_view relative) const {
    return previous != nullptr ? previous->file_mode(relative) : kDefaultMode;
  }
  // `relative`: the file's path below the font folder.
  [[nodiscard]] std::error_code write(const fs::path& path, std::string_view relative, std::string_view bytes) const {
    // Flushing is asked for exactly when a FlushedFiles set was given.
    return write_new_file(path, bytes, flushed != nullptr, mode_of(relative));
  }
};

// For example "failed to write lib.plist file: " followed by the OS text for the error.
std::string with_reason(const std::string& message, const std::error_code& error) {
  return message + ": " + os_error_text(error);
}

// `prefix`: the folder's path below the font folder, with a trailing "/", or empty.
Failure write_plist_file(const Output& out, const fs::path& folder, const std::string& prefix, const char* name,
                         const PlistValue& value, const std::string& error) {
  // A value write_plist cannot encode gives the bare message, since there is no OS error to add.
  const auto text = write_plist(value);
  if (!text) return error;
  if (const auto failed = out.write(folder / name, prefix + name, *text)) return with_reason(error, failed);
  return std::nullopt;
}

// For files at the top of the font folder: the prefix is empty, so the relative path is the name
// itself, and the message reads "failed to write <name> file".
Failure write_plist_file(const Output& out, const fs::path& folder, const char* name, const PlistValue& value) {
  return write_plist_file(out, folder, "", name, value, "failed to write " + std::string(name) + " file");
}

// Catches font-info values that every reader would reject, before anything is written.
Failure check_font_info(const PlistDict& info) {
  // Only keys that are present are checked; an absent key passes.
  constexpr std::array<std::string_view, 6> kTexts = {"familyName", "styleName", "styleMapFamilyName",
                                                      "styleMapStyleName", "copyright", "trademark"};
  for (const auto key : kTexts) {
    const auto* value = dict_find(info, key);
    if (value != nullptr && value->kind != PlistValue::Kind::String) return "'" + std::string(key) + "' is not a string";
  }
  // Zero passes; -1 or a string fails.
  if (const auto* upm = dict_find(info, "unitsPerEm"); upm != nullptr && (!upm->is_number() || upm->number() < 0)) {
    return std::string("'unitsPerEm' is not a non-negative number");
  }
  if (const auto* guidelines = dict_find(info, "guidelines")) {
    if (guidelines->kind != PlistValue::Kind::Array) return std::string("'guidelines' is not a list");
    for (const auto& guideline : guidelines->items) {
      if (guideline.kind != PlistValue::Kind::Dict) return std::string("a guideline is not a dictionary");
      // Only x, y and angle are checked, and only where present.
      for (const auto* key : {"x", "y", "angle"}) {
        const auto* number = dict_find(guideline.entries, key);
        if (number != nullptr && !number->is_number()) return "a guideline's '" + std::string(key) + "' is not a number";
      }
    }
  }
  return std::nullopt;
}

// Relative path below a store folder that stays inside it.
bool is_valid_store_path(std::string_view path, bool allow_folders) {
  // Catches "", "/a" and "a/". Each part between slashes must then be a plain file name. Without
  // allow_folders, the first slash fails once the part before it has passed.
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t start = 0;
  while (true) {
    const auto slash = path.find('/', start);
    // With slash at npos the length is npos, so substr takes the rest of the path.
    const auto part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (!is_plain_file_name(part)) return false;
    if (slash == std::string_view::npos) return true;
    if (!allow_folders) return false;
    start = slash + 1;
  }
}

Failure write_store(const Output& out, const fs::path& folder, const fs::path& shown_folder, const char* store_name,
                    const FileStore& store, bool allow_folders, const char* write_error) {
  // An empty store creates no folder at all.
  if (store.empty()) return std::nullopt;
  // Every entry is checked before any store file is written, so an invalid one is reported with
  // nothing of that store on disk.
  for (const auto& [path, bytes] : store) {
    if (!is_valid_store_path(path, allow_folders)) return "store entry '" + path + "' is invalid";
  }
  const auto root = folder / store_name;
  std::error_code ec;
  for (const auto& [path, bytes] : store) {
    // Built from a u8string so the path's bytes are read as UTF-8, not in the native narrow
    // encoding.
    const auto file = root / fs::path(std::u8string(path.begin(), path.end()));
    const auto parent = file.parent_path();
    fs::create_directories(parent, ec);
    if (ec) {
      // The message names the path where the folder will end up. For example, parent
      // "<folder>/data/a" is shown as "<shown_folder>/data/a".
      return with_reason("failed to create store directory '" + (shown_folder / parent.lexically_relative(folder)).string() + "'", ec);
    }
    // For example "data/a/b.bin". It is used for the mode lookup and in the message.
    const auto relative = std::string(store_name) + "/" + path;
    if (const auto failed = out.write(file, relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
      return with_reason(std::string(write_error) + " '" + relative + "'", failed);
    }
  }
  return std::nullopt;
}

std::string layer_directory(const Layer& layer, bool is_default, std::set<std::string>& taken) {
  // "glyphs" is already in `taken`, put there by write_layers.
  if (is_default) return "glyphs";
  const auto& hint = layer.directory;
  // The layer's previous folder name is kept only if it starts with "glyphs.", is plain, and its
  // case-folded form is not yet claimed; the insert makes the claim. Otherwise a name is derived
  // from the layer name.
  if (hint.starts_with("glyphs.") && is_plain_file_name(hint) && taken.insert(fold_case(hint)).second) return hint;
  return user_name_to_file_name(layer.name, taken, "glyphs.", "");
}

// `previous_folder`: the layer's folder in the font's previous folder, or empty; `directory`: the
// layer folder's name. `rewritten`: where to note the glyph files of `previous_folder` the layer
// was read from that are written again, or null when it was read elsewhere.
Failure write_layer(const Output& out, const Layer& layer, const fs::path& layer_folder, const std::string& directory,
                    const fs::path& shown_folder, const fs::path& previous_folder,
                    std::vector<RewrittenGlyph>* rewritten) {
  // Names the shown folder, not the work folder.
  const std::string error = "failed to write layer '" + layer.name + "' to '" + shown_folder.string() + "'";
  std::error_code ec;
  // create_directory answers false with no error when the path already exists; that case is
  // reported as file_exists.
  if (!fs::create_directory(layer_folder, ec) || ec) return with_reason(error, ec ? ec : std::make_error_code(std::errc::file_exists));
  const auto prefix = directory + "/";
  // Claimed up front so that no glyph file can take either name.
  std::set<std::string> taken = {"contents.plist", "layerinfo.plist"};
  PlistValue contents = PlistValue::dict({});
  contents.entries.reserve(layer.glyphs.size());
  std::vector<const Glyph*> glyphs;
  glyphs.reserve(layer.glyphs.size());
  // File names are given out one by one, in glyph order, before the parallel part. `taken` is
  // shared, and on a clash the earlier glyph keeps its hinted name.
  for (const auto& [name, glyph] : layer.glyphs) {
    // An empty glyph name fails with no OS reason.
    if (name.empty()) return error;
    std::string file_name;
    const auto hint = layer.files.find(name);
    if (hint != layer.files.end() && is_plain_file_name(hint->second.name) &&
        taken.insert(fold_case(hint->second.name)).second) {
      file_name = hint->second.name;
    } else {
      file_name = user_name_to_file_name(name, taken, "", ".glif");
    }
    contents.entries.push_back({name, PlistValue::string(std::move(file_name))});
    glyphs.push_back(&glyph);
  }
  // The file each glyph was read from, where the previous folder may still hold it.
  std::vector<const GlyphFile*> previous_files(glyphs.size(), nullptr);
  // Without a previous folder every entry stays null, so nothing is linked and no mode is
  // inherited.
  if (!previous_folder.empty()) {
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      // Index i lines up contents.entries, glyphs and previous_files; the entry key is the glyph's
      // name.
      const auto old = layer.files.find(contents.entries[i].key);
      if (old != layer.files.end() && is_plain_file_name(old->second.name)) previous_files[i] = &old->second;
    }
  }
  const LayerFolders folders(layer_folder, previous_folder);
  // Each slot is written only by the task for its own glyph. The flags use vector<char> because
  // vector<bool> packs bits, and concurrent writes to neighbouring elements would race.
  std::vector<GlifWrite> results(glyphs.size(), GlifWrite::Ok);
  std::vector<std::error_code> failed(glyphs.size());
  std::vector<char> linked(glyphs.size(), 0);
  parallel_for(glyphs.size(), [&](std::size_t i) {
    const auto& name = contents.entries[i].key;
    // One buffer per thread, grown once and reused from glyph to glyph; a huge glyph's is let go.
    constexpr std::size_t kKeptBuffer = std::size_t{1} << 20U;
    thread_local std::string text;
    // kKeptBuffer is 1 MiB; a buffer grown past that is dropped rather than kept for the thread's
    // life.
    if (text.capacity() > kKeptBuffer) text = std::string();
    text.clear();
    // A glyph whose own name differs from its map key is written from a renamed copy, so the file
    // carries the key.
    if (glyphs[i]->name == name) {
      results[i] = append_glif(text, *glyphs[i]);
    } else {
      Glyph renamed = *glyphs[i];
      renamed.name = name;
      results[i] = append_glif(text, renamed);
    }
    // An encoding failure leaves the slot unlinked and with no error code; the loop below reports
    // it.
    if (results[i] != GlifWrite::Ok) return;
    const auto& file_name = contents.entries[i].value.text;
    const bool flush = out.flushed != nullptr;
    linked[i] = previous_files[i] != nullptr && folders.link_unchanged(*previous_files[i], file_name, text, flush);
    if (linked[i]) return;
    // The mode of the file read from wins unless it is the default. Otherwise the mode comes from
    // out.mode_of with the layer-relative path.
    const int mode = previous_files[i] != nullptr ? folders.previous_mode(previous_files[i]->name) : kDefaultMode;
    failed[i] = folders.write(file_name, text, flush, mode != kDefaultMode ? mode : out.mode_of(prefix + file_name));
  });
  // Looked up only after the parallel part, so the map is never touched concurrently. operator[]
  // creates the layer folder's entry even when nothing gets linked.
  auto* flushed = out.flushed != nullptr ? &(*out.flushed)[layer_folder] : nullptr;
  // Failures are reported by glyph order, not by which thread failed first. ManagedLibKey takes
  // precedence over other encoding failures for the same glyph.
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (results[i] == GlifWrite::ManagedLibKey) return std::string(kManagedKeyMessage);
    if (results[i] != GlifWrite::Ok) return error;
    if (failed[i]) return with_reason(error, failed[i]);
    if (linked[i] && flushed != nullptr) flushed->insert(contents.entries[i].value.text);
    // Only glyphs written rather than linked, with a previous file that has `seen` set, are
    // recorded. The path is the previous layer folder's name plus the file name, such as
    // "glyphs/a.glif".
    if (!linked[i] && rewritten != nullptr && previous_files[i] != nullptr && previous_files[i]->seen) {
      rewritten->push_back({previous_folder.filename().string() + "/" + previous_files[i]->name, &*previous_files[i]->seen});
    }
  }
  // contents.plist is written only after every glyph file has succeeded.
  if (auto failure = write_plist_file(out, layer_folder, prefix, "contents.plist", contents, error)) return failure;
  if (!layer.info.empty()) {
    return write_plist_file(out, layer_folder, prefix, "layerinfo.plist", PlistValue::dict(layer.info), error);
  }
  return std::nullopt;
}

Failure write_layers(const Output& out, const Font& font, const fs::path& folder, const fs::path& shown_folder,
                     const fs::path& previous, std::vector<RewrittenGlyph>* rewritten) {
  // A default layer index past the end fails before any layer is named.
  if (font.default_layer >= font.layers.size()) return "failed to write layercontents.plist file";
  // "glyphs" is claimed before the loop, so no other layer can take it, whatever the layer order.
  std::set<std::string> taken_folders = {"glyphs"};
  std::set<std::string> names;
  PlistValue layer_contents = PlistValue::array({});
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < font.layers.size(); ++i) {
    const auto& layer = font.layers[i];
    // An empty or repeated layer name fails the whole write.
    if (layer.name.empty() || !names.insert(layer.name).second) return "failed to write layercontents.plist file";
    folders.push_back(layer_directory(layer, i == font.default_layer, taken_folders));
    layer_contents.items.push_back(
        PlistValue::array({PlistValue::string(layer.name), PlistValue::string(folders.back())}));
  }
  // Layers are written one after another; only the glyphs within a layer run in parallel.
  for (std::size_t i = 0; i < font.layers.size(); ++i) {
    const auto& old_directory = font.layers[i].directory;
    const auto& layer = font.layers[i];
    // A layer whose old folder name is not plain gets neither linking nor rewritten records.
    const bool has_previous = !previous.empty() && is_plain_file_name(old_directory);
    if (auto failure = write_layer(out, layer, folder / folders[i], folders[i], shown_folder / folders[i],
                                   has_previous ? previous / old_directory : fs::path(),
                                   has_previous ? rewritten : nullptr)) {
      return failure;
    }
  }
  // Written last; it lists the layers in the font's order.
  return write_plist_file(out, folder, "layercontents.plist", layer_contents);
}

PlistValue groups_value(const Groups& groups) {
  PlistValue value = PlistValue::dict({});
  for (const auto& [name, members] : groups) {
    PlistValue list = PlistValue::array({});
    for (const auto& member : members) list.items.push_back(PlistValue::string(member));
    value.entries.push_back({name, std::move(list)});
  }
  return value;
}

// Whole numbers as integers; a zero keeps its sign (Python reads "<real>-0</real>" as -0.0).
PlistValue number_value(double number) {
  // For example, 12.0 becomes integer 12; 12.5, -0.0 and 1e16 stay reals.
  if (std::isfinite(number) && number == static_cast<double>(static_cast<std::int64_t>(number)) && number > -9e15 &&
      number < 9e15 && !(number == 0 && std::signbit(number))) {
    return PlistValue::integer(static_cast<std::int64_t>(number));
  }
  return PlistValue::real(number);
}

PlistValue kerning_value(const Kerning& kerning) {
  PlistValue value = PlistValue::dict({});
  for (const auto& [left, row] : kerning) {
    PlistValue pairs = PlistValue::dict({});
    // Each kerning amount goes through number_value, so whole amounts become integers.
    for (const auto& [right, amount] : row) pairs.entries.push_back({right, number_value(amount)});
    value.entries.push_back({left, std::move(pairs)});
  }
  return value;
}

// Only a "\r" directly followed by "\n" is dropped. For example, "a\r\nb\rc" becomes "a\nb\rc".
std::string without_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// metainfo.plist, fontinfo.plist, groups.plist, kerning.plist, lib.plist and features.fea.
Failure write_font_wide_files(const Output& out, const Font& font, const fs::path& folder) {
  // Written for every font, even an empty one.
  const PlistValue meta = PlistValue::dict({{"creator", PlistValue::string(kWriterCreator)},
                                            {"formatVersion", PlistValue::integer(3)}});
  if (auto failure = write_plist_file(out, folder, "metainfo.plist", meta)) return failure;
  if (!font.font_info.empty()) {
    if (auto failure = write_plist_file(out, folder, "fontinfo.plist", PlistValue::dict(font.font_info))) return failure;
  }
  if (!font.groups.empty()) {
    if (auto failure = write_plist_file(out, folder, "", "groups.plist", groups_value(font.groups),
                                        "failed to write (kerning) groups")) {
      return failure;
    }
  }
  if (!font.kerning.empty()) {
    if (auto failure = write_plist_file(out, folder, "kerning.plist", kerning_value(font.kerning))) return failure;
  }
  // Object libs are added under kObjectLibsKey. write_font has already refused a lib that sets
  // that key by hand, so the key appears at most once.
  if (!font.lib.empty() || !font.object_libs.empty()) {
    auto lib = PlistValue::dict(font.lib);
    if (!font.object_libs.empty()) lib.entries.push_back({kObjectLibsKey, PlistValue::dict(font.object_libs)});
    if (auto failure = write_plist_file(out, folder, "lib.plist", lib)) return failure;
  }
  if (!font.features.empty()) {
    if (const auto failed = out.write(folder / "features.fea", "features.fea", without_crlf(font.features))) {
      return with_reason("failed to write feature.fea file", failed);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_font(const Font& font, const fs::path& folder, const fs::path& shown_folder,
                                      const fs::path& previous, FlushedFiles* flushed, const TreeStamps* modes,
                                      std::vector<RewrittenGlyph>* rewritten) {
  const Output out{flushed, modes};
  // Both checks run before anything is written, so these failures leave the folder empty.
  if (dict_find(font.lib, kObjectLibsKey)) return std::string(kManagedKeyMessage);
  if (auto problem = check_font_info(font.font_info)) return "font info contains invalid data: " + *problem;

  // The font-wide files (a large kerning table, say) are written beside the glyphs; a failure
  // among them is reported first, as if they had been written first.
  Failure font_wide, layers;
  // Each lambda writes only its own result variable, so the two can run at once without sharing
  // state.
  run_beside([&] { font_wide = write_font_wide_files(out, font, folder); },
             [&] { layers = write_layers(out, font, folder, shown_folder, previous, rewritten); });
  // A font-wide failure is reported even when the layers failed as well.
  if (font_wide) return font_wide;
  if (layers) return layers;
  // The stores are written only after both halves succeeded; data may hold subfolders, images may
  // not.
  if (auto failure = write_store(out, folder, shown_folder, "data", font.data, true, "failed to write data file")) {
    return failure;
  }
  if (auto failure = write_store(out, folder, shown_folder, "images", font.images, false, "failed to write image file")) {
    return failure;
  }
  return std::nullopt;
}

}  // namespace zarvel::ufo::detail
