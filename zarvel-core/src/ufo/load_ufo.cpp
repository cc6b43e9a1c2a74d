#include "zarvel/ufo/load_ufo.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <thread>
#include <system_error>

#include "file_hash.hpp"
#include "file_io.hpp"
#include "file_names.hpp"
#include "folder_seen.hpp"
#include "glif_io.hpp"
#include "parallel.hpp"
#include "step_hook.hpp"
#include "steady_time.hpp"
#include "thread_memories.hpp"
#include "upgrade.hpp"
#include "work_folders.hpp"
#include "zarvel/core/utf8.hpp"


namespace zarvel::ufo {
namespace fs = std::filesystem;
using detail::read_file;
using detail::ThreadMemories;

namespace {

// The reader's one-line message for a failure.
struct LoadError {
  std::string message;
};

template <class T>
using Loaded = Result<T, LoadError>;

Err<LoadError> fail(std::string message) { return Err{LoadError{std::move(message)}}; }

// The font folder being read, and what the reader notes of it for a later save.
struct Reading {
  fs::path folder;
  detail::SeenNotes& notes;
};

std::string relative_text(const fs::path& relative) { return relative.generic_string(); }

// The bytes of the file `relative` below the font folder, or none when nothing is there. Links,
// non-regular and oversized files get a message of their own; a file that cannot be read
// otherwise (a folder of that name, say) gets `unreadable`. What was found is noted, stamped from
// the open file the bytes were read through.
Loaded<std::optional<std::string>> read_member(const Reading& reading, const fs::path& relative,
                                               const std::string& unreadable,
                                               std::uintmax_t limit = detail::kMaxXmlBytes) {
  const auto shown = relative_text(relative);
  detail::reach_step(detail::Step::BeforeRead, shown);
  const auto read_from = detail::steady_now_ns();
  io::FileStamp stamp;
  auto bytes = read_file(reading.folder / relative, limit, io::Links::Refuse, &stamp);
  detail::reach_step(detail::Step::AfterRead, shown);
  if (bytes) {
    const auto hash = detail::hash_bytes(*bytes);
    reading.notes.note(shown, {EntrySeen::Kind::File, FileSeen{stamp, hash.low, hash.high, read_from}});
    return std::optional<std::string>(std::move(bytes).value());
  }
  if (bytes.error().problem == detail::ReadProblem::Missing) {
    reading.notes.note(shown, {});
    return std::optional<std::string>();
  }
  if (auto message = detail::read_problem_message(bytes.error().problem, shown, limit)) return fail(std::move(*message));
  return fail(unreadable);
}

// Whether anything, a link included, is at the path.
bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// A folder of the font that the reader enters; a link to one is refused like a linked file.
Loaded<bool> is_real_folder(const fs::path& root, const fs::path& relative) {
  std::error_code ec;
  const auto status = fs::symlink_status(root / relative, ec);
  if (fs::is_symlink(status)) return fail(*detail::read_problem_message(detail::ReadProblem::Link, relative.generic_string()));
  return fs::is_directory(status);
}

// A plist file that must hold a dictionary; a missing optional file gives an empty one.
// `kind_error` is the message for a document that is not a dictionary.
Loaded<PlistDict> read_dict_file(const Reading& reading, const char* name, const std::string& kind_error) {
  const std::string parse_error = "failed to parse " + std::string(name) + " file";
  auto bytes = read_member(reading, name, parse_error);
  if (!bytes) return Err{std::move(bytes).error()};
  if (!*bytes) return PlistDict{};
  std::string why;
  auto value = parse_plist(**bytes, &why);
  if (!value) return fail(parse_error + (why.empty() ? "" : ": " + why));
  if (value->kind != PlistValue::Kind::Dict) return fail(kind_error);
  return std::move(value->entries);
}

Loaded<int> read_format_version(const Reading& reading) {
  if (!path_exists(reading.folder / "metainfo.plist")) return fail("cannot find the metainfo.plist file");
  auto meta = read_dict_file(reading, "metainfo.plist", "failed to parse metainfo.plist file");
  if (!meta) return Err{std::move(meta).error()};
  const auto* version = dict_find(*meta, "formatVersion");
  if (version == nullptr || version->kind != PlistValue::Kind::Integer || version->int_value < 1 ||
      version->int_value > 3) {
    return fail("failed to parse metainfo.plist file");
  }
  return static_cast<int>(version->int_value);
}

Loaded<Groups> read_groups(const Reading& reading) {
  auto dict = read_dict_file(reading, "groups.plist", "failed to load (kerning) groups");
  if (!dict) return Err{std::move(dict).error()};
  Groups groups;
  for (auto& entry : *dict) {
    if (entry.value.kind != PlistValue::Kind::Array) return fail("failed to load (kerning) groups");
    auto& members = groups[entry.key];
    for (auto& item : entry.value.items) {
      if (item.kind != PlistValue::Kind::String) return fail("failed to load (kerning) groups");
      members.push_back(std::move(item.text));
    }
  }
  return groups;
}

Loaded<Kerning> read_kerning(const Reading& reading) {
  const std::string error = "failed to parse kerning.plist file";
  auto dict = read_dict_file(reading, "kerning.plist", error);
  if (!dict) return Err{std::move(dict).error()};
  Kerning kerning;
  for (const auto& row : *dict) {
    if (row.value.kind != PlistValue::Kind::Dict) return fail(error);
    auto& pairs = kerning[row.key];
    for (const auto& pair : row.value.entries) {
      if (!pair.value.is_number()) return fail(error);
      pairs[pair.key] = pair.value.number();
    }
  }
  return kerning;
}

// `relative`: the file that takes the stores over their limit together.
std::string stores_too_large_message(const fs::path& relative) {
  return "'" + relative.generic_string() + "' is too large to read: the data and images stores would be over " +
         std::to_string(kMaxStoreBytes >> 30) + " GiB together";
}

// About what a glyph's outline, anchors and place in the layer take; more only means another block.
constexpr std::size_t kBytesPerGlyph = 2048;
// Below this many glyphs a layer's values fit in the heap's warm pages.
constexpr std::size_t kOwnMemoryFrom = 256;

Loaded<Layer> read_layer(const Reading& reading, std::string name, std::string directory, ThreadMemories& memories) {
  const auto& folder = reading.folder;
  const auto layer_folder = folder / directory;
  const auto layer_message = "failed to load layer '" + name + "' from '" + layer_folder.string() + "'";
  const auto layer_error = [&] { return fail(layer_message); };
  Layer layer;
  layer.name = name;
  layer.directory = directory;
  // Stamped before anything in it is read: a glyph file another program replaces or adds later
  // moves the folder's times.
  detail::reach_step(detail::Step::BeforeRead, directory);
  auto folder_seen = detail::stamp_entry(layer_folder, detail::steady_now_ns());
  const auto is_folder = is_real_folder(folder, directory);
  if (!is_folder) return Err{is_folder.error()};
  if (!*is_folder) return layer_error();
  auto contents_bytes = read_member(reading, fs::path(directory) / "contents.plist", layer_message);
  if (!contents_bytes) return Err{std::move(contents_bytes).error()};
  if (!*contents_bytes) return layer_error();
  const auto contents = parse_plist(**contents_bytes);
  if (!contents || contents->kind != PlistValue::Kind::Dict) return layer_error();
  std::set<std::string> taken_files;
  std::vector<const PlistEntry*> listed;
  listed.reserve(contents->entries.size());
  for (const auto& entry : contents->entries) {
    if (entry.value.kind != PlistValue::Kind::String || !detail::is_plain_file_name(entry.value.text) ||
        entry.key.empty() || !taken_files.insert(detail::fold_case(entry.value.text)).second) {
      return layer_error();
    }
    listed.push_back(&entry);
  }
  // Each glyph is read straight into its place in the layer, a large layer's into the font's own
  // memory, which each reading thread takes a part of.
  const bool own_memory = listed.size() >= kOwnMemoryFrom;
  const std::size_t expected = listed.size() * kBytesPerGlyph / detail::worker_threads();
  const auto use_own_memory = [&]() -> std::optional<core::BlockMemory::Use> {
    if (!own_memory) return std::nullopt;
    return std::optional<core::BlockMemory::Use>(std::in_place, memories.for_this_thread(expected));
  };
  std::vector<Glyph*> glyphs(listed.size(), nullptr);
  std::vector<GlyphFile*> files(listed.size(), nullptr);
  {
    const auto use = use_own_memory();
    for (std::size_t i = 0; i < listed.size(); ++i) {
      glyphs[i] = &layer.glyphs[listed[i]->key];
      files[i] = &layer.files.emplace(listed[i]->key, GlyphFile{listed[i]->value.text, std::nullopt}).first->second;
    }
  }
  // Before any file is opened: a save measures from here whether a file could have changed
  // unseen while it was read.
  const auto read_from_ns = detail::steady_now_ns();
  std::vector<detail::ReadProblem> problems(listed.size(), detail::ReadProblem::Failed);
  std::vector<char> read(listed.size(), 0);
  const bool hooked = detail::has_step_hook();
  detail::parallel_for(listed.size(), [&](std::size_t i) {
    const auto use = use_own_memory();
    io::FileStamp stamp;
    const auto shown = hooked ? directory + "/" + listed[i]->value.text : std::string();
    if (hooked) detail::reach_step(detail::Step::BeforeRead, shown);
    auto bytes = read_file(layer_folder / listed[i]->value.text, detail::kMaxXmlBytes, io::Links::Refuse, &stamp);
    if (hooked) detail::reach_step(detail::Step::AfterRead, shown);
    if (!bytes) {
      problems[i] = bytes.error().problem;
      return;
    }
    if (stamp.inode != 0) {
      const auto hash = detail::hash_bytes(*bytes);
      files[i]->seen = FileSeen{stamp, hash.low, hash.high, read_from_ns};
    }
    auto glyph = detail::read_glif(*bytes);  // parses in place, so after the hash
    if (!glyph) return;
    *glyphs[i] = std::move(*glyph);
    glyphs[i]->name = listed[i]->key;
    read[i] = 1;
  });
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (read[i]) continue;
    const auto shown = (fs::path(directory) / listed[i]->value.text).generic_string();
    if (auto message = detail::read_problem_message(problems[i], shown, detail::kMaxXmlBytes)) {
      return fail(std::move(*message));
    }
    return layer_error();
  }
  auto info_bytes = read_member(reading, fs::path(directory) / "layerinfo.plist", layer_message);
  if (!info_bytes) return Err{std::move(info_bytes).error()};
  if (*info_bytes) {
    auto info = parse_plist(**info_bytes);
    if (!info || info->kind != PlistValue::Kind::Dict) return layer_error();
    layer.info = std::move(info->entries);
  }
  reading.notes.note(directory, std::move(folder_seen));
  detail::reach_step(detail::Step::AfterRead, directory);
  return layer;
}

// The layers besides the default one that a font older than format 3 lists (AFDKO's tools keep a
// layercontents.plist in format 2 fonts, for their processed glyphs): name, folder. The format
// has no layers, so a list that cannot be read, or an entry that is not a layer folder of the
// font, is passed over; those folders are then kept as they are, like any other file.
std::vector<std::pair<std::string, std::string>> old_format_extra_layers(const Reading& reading) {
  const auto& folder = reading.folder;
  std::vector<std::pair<std::string, std::string>> extra;
  // Read, or found missing, even where it is passed over: a save writes the font's own.
  auto bytes = read_member(reading, "layercontents.plist", "");
  const auto value = bytes && *bytes ? parse_plist(**bytes) : std::nullopt;
  if (!value || value->kind != PlistValue::Kind::Array) return extra;
  std::set<std::string> names = {"public.default"}, folders = {"glyphs"};
  for (const auto& item : value->items) {
    if (item.kind != PlistValue::Kind::Array || item.items.size() != 2 ||
        item.items[0].kind != PlistValue::Kind::String || item.items[1].kind != PlistValue::Kind::String) {
      continue;
    }
    const auto& name = item.items[0].text;
    const auto& directory = item.items[1].text;
    if (directory == "glyphs" || name.empty() || !directory.starts_with("glyphs.") ||
        !detail::is_plain_file_name(directory) || names.contains(name) || folders.contains(detail::fold_case(directory))) {
      continue;
    }
    const auto is_folder = is_real_folder(folder, directory);
    if (!is_folder || !*is_folder) continue;
    names.insert(name);
    folders.insert(detail::fold_case(directory));
    extra.emplace_back(name, directory);
  }
  return extra;
}

Loaded<std::vector<Layer>> read_layers(const Reading& reading, int format_version, std::size_t& default_layer,
                                       ThreadMemories& memories) {
  const auto& folder = reading.folder;
  std::vector<std::pair<std::string, std::string>> listed;  // name, folder
  std::size_t required = 0;  // the layers from here on may be passed over
  if (format_version >= 3) {
    const std::string error = "failed to parse layercontents.plist file";
    auto bytes = read_member(reading, "layercontents.plist", error);
    if (!bytes) return Err{std::move(bytes).error()};
    if (!*bytes) return fail("cannot find the layercontents.plist file");
    std::string why;
    const auto value = parse_plist(**bytes, &why);
    if (!value || value->kind != PlistValue::Kind::Array) return fail(why.empty() ? error : error + ": " + why);
    std::set<std::string> names, folders;
    for (const auto& item : value->items) {
      if (item.kind != PlistValue::Kind::Array || item.items.size() != 2 ||
          item.items[0].kind != PlistValue::Kind::String || item.items[1].kind != PlistValue::Kind::String) {
        return fail(error);
      }
      const auto& name = item.items[0].text;
      const auto& directory = item.items[1].text;
      if (name.empty() || !detail::is_plain_file_name(directory) ||
          !(directory == "glyphs" || directory.starts_with("glyphs.")) || !names.insert(name).second ||
          !folders.insert(detail::fold_case(directory)).second) {
        return fail(error);
      }
      listed.emplace_back(name, directory);
    }
    required = listed.size();
  } else {
    listed.emplace_back("public.default", "glyphs");
    required = listed.size();
    // Written as layers of the format 3 font a save makes, so that the layer list names them.
    for (auto& extra : old_format_extra_layers(reading)) listed.push_back(std::move(extra));
  }
  bool has_default = false;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listed[i].second == "glyphs") {
      default_layer = i;
      has_default = true;
    }
  }
  const auto has_default_folder = is_real_folder(folder, "glyphs");
  if (!has_default_folder) return Err{has_default_folder.error()};
  if (!has_default || !*has_default_folder) return fail("missing the default layer ('glyphs' subdirectory)");
  std::vector<Layer> layers;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    auto layer = read_layer(reading, std::move(listed[i].first), std::move(listed[i].second), memories);
    if (!layer && i < required) return Err{std::move(layer).error()};
    if (layer) layers.push_back(std::move(layer).value());
  }
  return layers;
}

// Every file below the store folder `name` by its relative path; the images store holds no
// folders of the font's (`recursive` false), so folders in it are passed over, as other readers do.
// `error` is the message for a store that cannot be read; links and other non-regular entries get
// a message of their own. The files are listed and measured first, and `budget` (what the stores
// may still take) is spent before a byte is read.
Loaded<FileStore> read_store(const Reading& reading, const char* name, bool recursive, const std::string& error,
                             std::uintmax_t& budget) {
  const auto& folder = reading.folder;
  FileStore out;
  if (!path_exists(folder / name)) {
    reading.notes.note(name, {});
    return out;
  }
  const auto is_folder = is_real_folder(folder, name);
  if (!is_folder) return Err{is_folder.error()};
  if (!*is_folder) return fail(error);
  std::vector<fs::path> pending = {name};
  std::vector<fs::path> files;
  std::error_code ec;
  while (!pending.empty()) {
    const auto current = std::move(pending.back());
    pending.pop_back();
    // Stamped before it is listed: a file added or removed later moves the folder's times.
    const auto shown = relative_text(current);
    detail::reach_step(detail::Step::BeforeRead, shown);
    reading.notes.note(shown, detail::stamp_entry(folder / current, detail::steady_now_ns()));
    fs::directory_iterator it(folder / current, ec);
    if (ec) return fail(error);
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) return fail(error);
      const auto relative = current / it->path().filename();
      const auto kind = it->symlink_status(ec);
      if (ec) return fail(error);
      if (fs::is_directory(kind)) {
        if (recursive) pending.push_back(relative);
        continue;
      }
      if (fs::is_regular_file(kind)) {
        const auto size = it->file_size(ec);
        if (ec) return fail(error);
        if (size > detail::kMaxFileBytes) {
          return fail(*detail::read_problem_message(detail::ReadProblem::TooLarge, relative.generic_string()));
        }
        if (size > budget) return fail(stores_too_large_message(relative));
        budget -= size;
      }
      files.push_back(relative);  // links and the rest are refused by the read, with its message
    }
    if (ec) return fail(error);
    detail::reach_step(detail::Step::AfterRead, shown);
  }
  for (const auto& relative : files) {
    auto bytes = read_member(reading, relative, error, detail::kMaxFileBytes);
    if (!bytes) return Err{std::move(bytes).error()};
    if (!*bytes) return fail(error);
    const auto key = relative.lexically_relative(name).generic_u8string();
    out[std::string(key.begin(), key.end())] = std::vector<std::uint8_t>((*bytes)->begin(), (*bytes)->end());
  }
  return out;
}

// fontinfo.plist, lib.plist, groups.plist and kerning.plist into `font`, brought up to the
// current format.
Loaded<std::monostate> read_font_wide_files(const Reading& reading, int version, Font& font) {
  auto info = read_dict_file(reading, "fontinfo.plist", "failed to load font info data");
  if (!info) return Err{std::move(info).error()};
  font.font_info = std::move(*info);
  auto lib = read_dict_file(reading, "lib.plist", "the lib.plist file must contain a dictionary (<dict>...</dict>)");
  if (!lib) return Err{std::move(lib).error()};
  font.lib = std::move(*lib);
  if (version == 1) {
    if (!detail::upgrade_font_info_v1(font.font_info)) return fail("failed to load font info data");
    if (auto reason = detail::upgrade_lib_hints_v1(font.lib, font.font_info)) {
      return fail("failed to upgrade old lib.plist to current fontinfo.plist data: " + *reason);
    }
  }
  if (version < 3 && !detail::upgrade_font_info_v2(font.font_info)) return fail("failed to load font info data");
  if (auto* object_libs = dict_find(font.lib, detail::kObjectLibsKey)) {
    if (object_libs->kind != PlistValue::Kind::Dict) {
      return fail("the lib.plist file must contain a dictionary (<dict>...</dict>)");
    }
    font.object_libs = std::move(object_libs->entries);
    dict_erase(font.lib, detail::kObjectLibsKey);
  }

  auto groups = read_groups(reading);
  if (!groups) return Err{std::move(groups).error()};
  font.groups = std::move(*groups);
  auto kerning = read_kerning(reading);
  if (!kerning) return Err{std::move(kerning).error()};
  font.kerning = std::move(*kerning);
  return std::monostate{};
}

Loaded<Font> read_font(const fs::path& folder, const LoadOptions& options) {
  // A save killed while it had moved the font aside left nothing here: the font goes back first.
  if (detail::restore_moved_aside(folder) == detail::Restore::Failed) return fail(detail::restore_failure_message(folder));
  std::error_code ec;
  const auto status = fs::status(folder, ec);
  if (ec || !fs::exists(status)) return fail("cannot access UFO package");
  if (!fs::is_directory(status)) return fail("only UFO (directory) packages are supported");
  Font font;
  const auto identity = detail::identify_folder(folder);
  font.seen.device = identity.device;
  font.seen.inode = identity.inode;
  font.seen.born_ns = identity.born_ns;
  detail::SeenNotes notes(font.seen);
  const Reading reading{folder, notes};
  if (!options.read_features) {
    // Not read, as the caller puts its own text in its place, yet a save that replaces it must
    // see another program's change to it from the moment the load began.
    detail::reach_step(detail::Step::BeforeRead, "features.fea");
    notes.note("features.fea", detail::stamp_entry(folder / "features.fea", detail::steady_now_ns()));
    detail::reach_step(detail::Step::AfterRead, "features.fea");
  }
  auto format_version = read_format_version(reading);
  if (!format_version) return Err{std::move(format_version).error()};
  const int version = *format_version;

  // The font-wide files (a large kerning table, say) are read beside the glyphs; a failure
  // among them is reported first, as if they had been read first.
  std::size_t default_layer = 0;
  ThreadMemories glyph_memory;  // before the layers, so that it goes after them
  std::optional<Loaded<std::monostate>> font_part;
  std::optional<Loaded<std::vector<Layer>>> layers;
  detail::run_beside([&] { font_part.emplace(read_font_wide_files(reading, version, font)); },
                     [&] { layers.emplace(read_layers(reading, version, default_layer, glyph_memory)); });
  if (!*font_part) return Err{std::move(*font_part).error()};
  if (!*layers) return Err{std::move(*layers).error()};
  font.default_layer = default_layer;
  font.layers = std::move(**layers);
  font.memory = FontMemory(glyph_memory.release());

  if (version < 3) {
    std::set<std::string> glyph_names;
    for (const auto& [name, glyph] : font.layers[font.default_layer].glyphs) glyph_names.insert(name);
    detail::upgrade_kerning_groups(font.groups, font.kerning, glyph_names);
  }

  if (options.read_features) {
    const std::string error = "failed to read features.fea file";
    auto features = read_member(reading, "features.fea", error, kMaxFeatureBytes);
    if (!features) return Err{std::move(features).error()};
    if (*features && !utf8::is_valid(**features)) return fail(error);
    if (*features) font.features = std::move(**features);
  }
  std::uintmax_t store_budget = kMaxStoreBytes;
  auto data = read_store(reading, "data", true, "failed to load data store", store_budget);
  if (!data) return Err{std::move(data).error()};
  font.data = std::move(*data);
  auto images = read_store(reading, "images", false, "failed to load images store", store_budget);
  if (!images) return Err{std::move(images).error()};
  font.images = std::move(*images);
  // What the reader saw belongs to one folder: one put in its place meanwhile would have given
  // part of the font.
  if (identity.inode != 0 && !detail::same_folder(detail::identify_folder(folder), identity)) {
    return fail("the UFO folder was replaced while it was being read");
  }
  return font;
}

}  // namespace

Result<Font, CoreError> load_ufo(const fs::path& folder, const LoadOptions& options) {
  auto font = [&]() -> Loaded<Font> {
    try {
      return read_font(folder, options);
    } catch (const std::bad_alloc&) {
      return fail("not enough memory to load the font");
    } catch (const std::exception& error) {
      return fail(std::string("failed to load the font: ") + error.what());
    }
  }();
  if (!font) return Err{CoreError::ufo(std::move(font).error().message)};
  return std::move(font).value();
}

std::vector<std::string> default_layer_glyph_names(const Font& font) {
  std::vector<std::string> names;
  if (font.default_layer >= font.layers.size()) return names;
  const auto& glyphs = font.layers[font.default_layer].glyphs;
  names.reserve(glyphs.size());
  for (const auto& [name, glyph] : glyphs) names.push_back(name);
  return names;
}

}  // namespace zarvel::ufo
