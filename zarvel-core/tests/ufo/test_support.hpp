/*
 * Builds throwaway UFO folders on disk for tests and loads them back. TempDir makes a randomly
 * named folder under the system temp directory and deletes it on destruction. write_text creates
 * missing parent folders, so callers can write nested files in any order. plist and glif wrap
 * bodies in their XML headers, and write_minimal_ufo combines them into a UFO 3 with one default
 * layer.
 */
#pragma once
// Temporary folders and tiny UFOs written by hand for the UFO library's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

#include "zarvel/ufo/load_ufo.hpp"

namespace zarvel::ufo::testing {

namespace fs = std::filesystem;

inline const fs::path kFixtures = ZARVEL_UFO_FIXTURES;

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    // Two random numbers joined make clashes between concurrently running tests unlikely.
    path_ = fs::temp_directory_path() / ("zarvel-ufo-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // Owner permissions are restored first so remove_all can delete folders a test made unreadable
    // or unwritable. The error_code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

inline std::string glif(const std::string& name, const std::string& body = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"" + name + "\" format=\"2\">\n" + body +
         "</glyph>\n";
}

// A UFO 3 with one layer holding the named glyphs (file names "g0.glif", "g1.glif", ...).
inline void write_minimal_ufo(const fs::path& folder, std::initializer_list<std::string> glyph_names) {
  write_text(folder / "metainfo.plist",
             plist("<dict><key>creator</key><string>test</string><key>formatVersion</key><integer>3</integer></dict>"));
  write_text(folder / "layercontents.plist",
             plist("<array><array><string>public.default</string><string>glyphs</string></array></array>"));
  std::string contents = "<dict>";
  int index = 0;
  for (const auto& name : glyph_names) {
    // The file name comes only from the position, not the glyph name: {"a", "b"} gives g0.glif and
    // g1.glif. Names go into the plist unescaped.
    const auto file = "g" + std::to_string(index++) + ".glif";
    contents += "<key>" + name + "</key><string>" + file + "</string>";
    write_text(folder / "glyphs" / file, glif(name));
  }
  fs::create_directories(folder / "glyphs");
  write_text(folder / "glyphs" / "contents.plist", plist(contents + "</dict>"));
}

// The font at `path`; a failure to load fails the test and gives an empty font.
inline Font load(const fs::path& path) {
  auto font = load_ufo(path);
  EXPECT_TRUE(font) << font.error().display();
  // On failure, EXPECT_TRUE has already recorded the error, and the empty Font lets the test carry
  // on.
  return font ? std::move(font).value() : Font{};
}

}  // namespace zarvel::ufo::testing
