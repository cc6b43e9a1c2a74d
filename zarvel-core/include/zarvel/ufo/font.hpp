#pragma once
// The in-memory form of a UFO font source: everything the reader knows, written back whole.
// A loaded font's glyphs live in memory the font holds (zarvel/core/block_memory.hpp): copy,
// rather than move, a layer or glyph that must outlive its font.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "zarvel/core/block_memory.hpp"
#include "zarvel/io/whole_file.hpp"
#include "zarvel/ufo/plist.hpp"
#include "zarvel/ufo/point.hpp"

namespace zarvel::ufo {

// The glyphs' containers: in the font's own memory while it is loaded, on the heap otherwise.
template <class T>
using List = std::vector<T, core::BlockAllocator<T>>;
template <class Value>
using NameMap = std::map<std::string, Value, std::less<std::string>, core::BlockAllocator<std::pair<const std::string, Value>>>;

struct Contour {
  std::optional<std::string> identifier;
  List<Point> points;
  bool operator==(const Contour&) const = default;
};

// Affine transformation in the order xScale, xyScale, yxScale, yScale, xOffset, yOffset.
struct Transform {
  double x_scale = 1, xy_scale = 0, yx_scale = 0, y_scale = 1, x_offset = 0, y_offset = 0;
  bool operator==(const Transform&) const = default;
};

struct Component {
  std::string base;
  Transform transform;
  std::optional<std::string> identifier;
  bool operator==(const Component&) const = default;
};

// Contours and components in the order the outline lists them.
using OutlineElement = std::variant<Contour, Component>;

struct Anchor {
  std::optional<double> x, y;
  std::optional<std::string> name, color, identifier;
  bool operator==(const Anchor&) const = default;
};

struct Guideline {
  std::optional<double> x, y, angle;
  std::optional<std::string> name, color, identifier;
  bool operator==(const Guideline&) const = default;
};

struct Image {
  std::string file_name;
  Transform transform;
  std::optional<std::string> color;
  bool operator==(const Image&) const = default;
};

struct Glyph {
  std::string name;
  double width = 0;
  double height = 0;
  List<std::uint32_t> unicodes;
  std::optional<std::string> note;
  std::optional<Image> image;
  List<Guideline> guidelines;
  List<Anchor> anchors;
  List<OutlineElement> outline;
  PlistDict lib;          // without "public.objectLibs", which object_libs holds
  PlistDict object_libs;  // identifier -> dictionary, stored as the lib's "public.objectLibs"
  bool operator==(const Glyph&) const = default;
};

// What the reader saw of a file, taken from the open file it read the bytes through, so that a
// save can tell the file still holds those bytes without reading it again.
struct FileSeen {
  io::FileStamp stamp;
  std::uint64_t hash_low = 0, hash_high = 0;  // XXH3-128 of the bytes read
  std::int64_t read_from_ns = 0;              // steady clock, before the file was opened
};

struct GlyphFile {
  std::string name;              // the .glif file name
  std::optional<FileSeen> seen;  // none where the system gives no stamp
};

struct Layer {
  std::string name;
  std::string directory;  // folder name it was read from; empty for a new layer
  NameMap<Glyph> glyphs;            // by name, ascending UTF-8 byte order
  NameMap<GlyphFile> files;         // glyph name -> the .glif file it was read from
  PlistDict info;  // layerinfo.plist; empty when the layer has none
  bool operator==(const Layer& other) const { return name == other.name && glyphs == other.glyphs && info == other.info; }
};

// Relative path (with "/" separators) -> file content.
using FileStore = std::map<std::string, std::vector<std::uint8_t>>;

using Groups = std::map<std::string, std::vector<std::string>>;
using Kerning = std::map<std::string, std::map<std::string, double>>;

// The memory of a loaded font's glyphs; no part of the font's value.
struct FontMemory : core::MemoryHold {
  using MemoryHold::MemoryHold;
  friend bool operator==(const FontMemory& /*a*/, const FontMemory& /*b*/) noexcept { return true; }
};

// One entry of the font folder as the reader met it.
struct EntrySeen {
  enum class Kind {
    Missing,  // the reader looked and found nothing
    File,     // read: `seen` is complete
    Unread,   // a file only stamped, not read (its hash is 0)
    Folder,   // stamped before it was listed or entered (its hash is 0)
  };
  Kind kind = Kind::Missing;
  FileSeen seen;
};

// What the reader saw of the font folder: which folder it was and every entry it read there but
// the glyph files (Layer::files has those), so that a save over that very folder can tell what
// another program changed since. No part of the font's value.
struct FolderSeen {
  std::uint64_t device = 0, inode = 0;  // 0: not read from a folder
  std::int64_t born_ns = 0;             // 0: the file system keeps no birth time
  std::map<std::string, EntrySeen> entries;  // by path below the folder, "/" between names
  friend bool operator==(const FolderSeen& /*a*/, const FolderSeen& /*b*/) noexcept { return true; }
};

struct Font {
  FontMemory memory;      // first, so that it goes last, after every glyph in it
  FolderSeen seen;
  PlistDict font_info;    // every key of fontinfo.plist, known or not
  PlistDict lib;          // without "public.objectLibs", which object_libs holds
  PlistDict object_libs;  // libs of the font info's guidelines, by identifier
  Groups groups;
  Kerning kerning;
  std::string features;
  std::vector<Layer> layers;  // in layer order
  std::size_t default_layer = 0;
  FileStore data;
  FileStore images;

  [[nodiscard]] std::optional<std::string> family_name() const;
  [[nodiscard]] std::optional<std::string> style_name() const;
  void set_family_name(std::string name);
  void set_style_name(std::string name);

  bool operator==(const Font&) const = default;
};

}  // namespace zarvel::ufo
