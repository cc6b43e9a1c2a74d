// Builds a small UFO folder from the bytes (files, links out of the font, pipes, files that
// claim huge sizes, odd names, modes, format 2 with a layer list of its own, plists with keys
// holding elements and non-finite reals) and runs the loader and the saver on it. Neither may
// crash or hang; nothing outside the font may be read into it; what one saves, the loader reads
// back; a save in place drops no folder the reader left alone and widens no file's mode.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSecret = "SECRET-OUTSIDE-THE-FONT";

constexpr std::array<std::string_view, 24> kPaths = {
    "metainfo.plist", "fontinfo.plist",     "lib.plist",        "groups.plist",     "kerning.plist",
    "features.fea",   "layercontents.plist", "glyphs/contents.plist", "glyphs/a.glif", "glyphs/b.glif",
    "glyphs.x/contents.plist", "glyphs.x/c.glif", "data/x", "data/sub/y", "images/p.png", "glyphs",
    "data", "images", "Features.FEA", "glyphs.old/z.glif", "tool/t", "glyphs/layerinfo.plist",
    "images/.svn/entries", ""};

// Property lists as other tools write them: elements inside a key, non-finite reals.
constexpr std::array<std::string_view, 6> kOddPlistValues = {
    "<key>k<b>c</b>d</key><real>nan</real>", "<key>k</key><real>-inf</real>", "<key>k</key><real>Infinity</real>",
    "<key>a<b/></key><string>x</string><note>n</note>", "<key>k</key><real>1e400</real>",
    "<wrap><key>w</key><integer>1</integer></wrap>"};

constexpr std::array<std::string_view, 5> kLinkTargets = {"../outside/secret", "../outside", "/", "glyphs",
                                                           "a.glif"};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string take(std::size_t count) {
    std::string out;
    while (count-- > 0 && !empty()) out += static_cast<char>(next());
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Whether every existing folder from `root` down to `path`'s parent is a real folder, so
// planting there never writes through a planted link (to "/", say).
bool is_inside(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  fs::path at = root;
  for (const auto& part : path.parent_path().lexically_relative(root)) {
    at /= part;
    const auto kind = fs::symlink_status(at, ec);
    if (fs::exists(kind) && !fs::is_directory(kind)) return false;
  }
  return true;
}

void write(const fs::path& path, std::string_view text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const auto kind = fs::symlink_status(path, ec);
  if (fs::exists(kind) && !fs::is_regular_file(kind)) fs::remove_all(path, ec);  // never open a pipe
  std::ofstream(path, std::ios::binary) << text;
}

void write_base(const fs::path& ufo) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
  write(ufo / "metainfo.plist", head + "<dict><key>formatVersion</key><integer>3</integer></dict></plist>");
  write(ufo / "layercontents.plist",
        head + "<array><array><string>public.default</string><string>glyphs</string></array>"
               "<array><string>x</string><string>glyphs.x</string></array></array></plist>");
  write(ufo / "glyphs" / "contents.plist",
        head + "<dict><key>a</key><string>a.glif</string><key>b</key><string>b.glif</string></dict></plist>");
  write(ufo / "glyphs.x" / "contents.plist", head + "<dict><key>c</key><string>c.glif</string></dict></plist>");
  for (const char* name : {"a", "b"}) {
    write(ufo / "glyphs" / (std::string(name) + ".glif"),
          "<glyph name=\"" + std::string(name) + "\" format=\"2\"><advance width=\"5\"/></glyph>");
  }
  write(ufo / "glyphs.x" / "c.glif", "<glyph name=\"c\" format=\"2\"/>");
}

// A file name of the fuzzer's choosing that POSIX allows.
std::string odd_name(Bytes& bytes) {
  std::string name = bytes.take(1 + bytes.next() % 24);
  std::erase_if(name, [](char c) { return c == '/' || c == '\0'; });
  if (name.empty() || name == "." || name == "..") name = "_";
  return name;
}

const std::string kPlistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";

void plant(const fs::path& ufo, Bytes& bytes) {
  std::error_code ec;
  const auto op = bytes.next() % 10;
  const auto path = ufo / kPaths[bytes.next() % kPaths.size()];
  if (!is_inside(ufo, path)) return;
  fs::create_directories(path.parent_path(), ec);
  switch (op) {
    case 0: write(path, bytes.take(bytes.next())); break;
    case 1:
      fs::remove_all(path, ec);
      fs::create_symlink(kLinkTargets[bytes.next() % kLinkTargets.size()], path, ec);
      break;
    case 2:
      fs::remove_all(path, ec);
      ::mkfifo(path.c_str(), 0600);
      break;
    case 3: {
      // Only where the loader reads in every format: a carried-over file (an unread layer of a
      // format 2 font, say) would really be copied, a gigabyte at a time.
      constexpr std::array<std::size_t, 6> kAlwaysRead = {0, 1, 2, 3, 4, 7};
      const auto read_path = ufo / kPaths[kAlwaysRead[bytes.next() % kAlwaysRead.size()]];
      if (!is_inside(ufo, read_path)) break;
      write(read_path, "");
      fs::resize_file(read_path, (std::uintmax_t{1} << 30) + 1 + (std::uintmax_t{bytes.next()} << 32), ec);
      break;
    }
    case 4: fs::remove_all(path, ec); break;
    case 5: {
      const char* folders[] = {"", "data", "glyphs", "images", "data/sub"};
      const auto odd = ufo / folders[bytes.next() % 5] / odd_name(bytes);
      if (is_inside(ufo, odd)) write(odd, bytes.take(bytes.next() % 16));
      break;
    }
    case 6: {
      // Format 2 reads no layer list; AFDKO's tools keep one beside the default layer anyway.
      write(ufo / "metainfo.plist", kPlistHead + "<dict><key>formatVersion</key><integer>2</integer></dict></plist>");
      write(ufo / "glyphs.com.adobe.type.processedglyphs" / "contents.plist",
            kPlistHead + "<dict><key>p</key><string>p.glif</string></dict></plist>");
      write(ufo / "glyphs.com.adobe.type.processedglyphs" / "p.glif", "<glyph name=\"p\" format=\"2\"/>");
      break;
    }
    case 7: {
      const auto permissions = bytes.next();
      const bool folder = fs::is_directory(fs::symlink_status(path, ec));
      if (!fs::is_symlink(fs::symlink_status(path, ec))) {
        // The owner keeps reading and writing, so that the fuzzer can clean up.
        fs::permissions(path, static_cast<fs::perms>((folder ? 0700U : 0600U) | (permissions & 077U)), ec);
      }
      break;
    }
    case 8: {
      const char* files[] = {"lib.plist", "fontinfo.plist", "glyphs/layerinfo.plist"};
      write(ufo / files[bytes.next() % 3],
            kPlistHead + "<dict>" + std::string(kOddPlistValues[bytes.next() % kOddPlistValues.size()]) + "</dict></plist>");
      break;
    }
    default:
      if (path != ufo) fs::create_directories(path, ec);
      break;
  }
}

// Whether any regular file below `folder` holds the secret (links are not followed).
bool holds_secret(const fs::path& folder) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec) || it->file_size(ec) > 4096) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find(kSecret) != std::string::npos) return true;
  }
  return false;
}

// The permission bits of every regular file below `folder` by its path there.
std::map<std::string, unsigned> file_modes(const fs::path& folder) {
  std::map<std::string, unsigned> modes;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      modes[it->path().lexically_relative(folder).string()] = info.st_mode & 0777U;
    }
  }
  return modes;
}

// Folders the reader of a format 2 font leaves alone, which a save in place must keep.
bool has_processed_glyphs(const fs::path& ufo) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(ufo / "glyphs.com.adobe.type.processedglyphs" / "p.glif", ec));
}

// A folder of this process's own, removed again when the fuzzer exits.
class WorkRoot {
 public:
  WorkRoot() : path_(fs::temp_directory_path() / ("zarvel-fuzz-folder-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~WorkRoot() {
    zarvel::ufo::wait_for_pending_removals();
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  WorkRoot(const WorkRoot&) = delete;
  WorkRoot& operator=(const WorkRoot&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& work_root() {
  static const WorkRoot root;
  return root.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto root = work_root();
  std::error_code ec;
  fs::remove_all(root / "fonts", ec);
  const auto ufo = root / "fonts" / "Font.ufo";
  write(root / "fonts" / "outside" / "secret", kSecret);
  write_base(ufo);
  Bytes bytes(data, size);
  for (int ops = 0; ops < 24 && !bytes.empty(); ++ops) plant(ufo, bytes);

  auto font = zarvel::ufo::load_ufo(ufo);
  if (!font) return 0;
  for (const auto& [path, content] : font->data) {
    if (std::string_view(reinterpret_cast<const char*>(content.data()), content.size()).find(kSecret) !=
        std::string_view::npos) {
      std::abort();  // read through a link
    }
  }
  if (font->features.find(kSecret) != std::string::npos) std::abort();
  const auto copy = root / "fonts" / "Copy.ufo";
  const auto modes_before = file_modes(ufo);
  const bool had_processed = has_processed_glyphs(ufo);
  const auto saved = zarvel::ufo::save_ufo(*font, ufo);
  const auto saved_as = zarvel::ufo::save_ufo(*font, copy, {.carry_over_from = ufo});
  zarvel::ufo::wait_for_pending_removals();
  // The writer turns CR LF into LF and keeps a lone CR.
  for (auto at = font->features.find("\r\n"); at != std::string::npos; at = font->features.find("\r\n", at)) {
    font->features.erase(at, 1);
  }
  if (saved) {
    if (had_processed && !has_processed_glyphs(ufo)) std::abort();
    for (const auto& [path, mode] : file_modes(ufo)) {
      const auto before = modes_before.find(path);
      if (before != modes_before.end() && (mode & ~before->second) != 0) std::abort();  // widened
    }
  }
  for (const auto& [ok, folder] : {std::pair{bool(saved), ufo}, std::pair{bool(saved_as), copy}}) {
    if (!ok) continue;
    if (holds_secret(folder)) std::abort();
    const auto again = zarvel::ufo::load_ufo(folder);
    if (!again || !(*again == *font)) std::abort();
  }
  return 0;
}
