// Folders a downloaded or unpacked UFO may hold: links out of the font, pipes, files that
// claim huge sizes, names only POSIX allows, numbers beyond the machine's range.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "test_support.hpp"
#include "zarvel/ufo/folder_copy.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::ufo {
namespace {

using namespace testing;

// One hostile entry to plant: a label for failure output, the function that changes a freshly
// written font folder (given that folder and a sibling folder outside it), and the error text
// load_ufo must report after the "UFO error: " prefix.
struct Hazard {
  const char* what;
  std::function<void(const fs::path& ufo, const fs::path& outside)> plant;
  std::string message;
};

// The existing entry is removed first because mkfifo fails when the path already exists, which
// matters when the pipe replaces a file the minimal font already holds, such as glyphs/g0.glif.
void make_pipe(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// Creates an empty file and extends it with resize_file, which writes no data, so a file that
// reports hundreds of gigabytes costs little disk space on file systems that keep holes.
void make_sparse(const fs::path& path, std::uintmax_t size) {
  write_text(path, "");
  fs::resize_file(path, size);
}

// Whatever stands at the link's path, file or whole folder, is cleared so the link can replace an
// entry of the minimal font; parent folders are made first for paths such as data/com.example/home
// that may not exist yet.
void link_to(const fs::path& link, const fs::path& target) {
  fs::remove_all(link);
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
}

TEST(HostileFolderTest, OpeningRefusesLinksPipesAndHugeFilesWithAClearMessage) {
  const Hazard cases[] = {
      {"glyph file linked out of the font",
       [](const fs::path& ufo, const fs::path& outside) { link_to(ufo / "glyphs" / "g0.glif", outside / "secret"); },
       "'glyphs/g0.glif' is a symbolic link; links inside a UFO are not followed"},
      {"feature file linked", [](const fs::path& ufo, const fs::path& outside) {
         link_to(ufo / "features.fea", outside / "secret");
       }, "'features.fea' is a symbolic link; links inside a UFO are not followed"},
      {"metainfo linked", [](const fs::path& ufo, const fs::path& outside) {
         // The outside copy holds the font's real meta information, so following the link would
         // give a valid file and only the link itself can cause the refusal.
         write_text(outside / "meta", read_text(ufo / "metainfo.plist"));
         link_to(ufo / "metainfo.plist", outside / "meta");
       }, "'metainfo.plist' is a symbolic link; links inside a UFO are not followed"},
      {"data file linked", [](const fs::path& ufo, const fs::path& outside) {
         link_to(ufo / "data" / "x", outside / "secret");
       }, "'data/x' is a symbolic link; links inside a UFO are not followed"},
      {"data folder linked", [](const fs::path& ufo, const fs::path& outside) { link_to(ufo / "data", outside); },
       "'data' is a symbolic link; links inside a UFO are not followed"},
      {"folder inside data linked", [](const fs::path& ufo, const fs::path& outside) {
         link_to(ufo / "data" / "com.example" / "home", outside);
       }, "'data/com.example/home' is a symbolic link; links inside a UFO are not followed"},
      {"layer folder linked", [](const fs::path& ufo, const fs::path& outside) {
         // The layer folder is moved out intact before being linked back, so the link's target is
         // a working layer and the load can fail only because of the link.
         fs::rename(ufo / "glyphs", outside / "glyphs");
         link_to(ufo / "glyphs", outside / "glyphs");
       }, "'glyphs' is a symbolic link; links inside a UFO are not followed"},
      {"glyph file is a pipe", [](const fs::path& ufo, const fs::path&) { make_pipe(ufo / "glyphs" / "g0.glif"); },
       "'glyphs/g0.glif' is not a regular file"},
      {"feature file is a pipe", [](const fs::path& ufo, const fs::path&) { make_pipe(ufo / "features.fea"); },
       "'features.fea' is not a regular file"},
      {"pipe in the data store", [](const fs::path& ufo, const fs::path&) {
         fs::create_directories(ufo / "data");
         make_pipe(ufo / "data" / "fifo");
       }, "'data/fifo' is not a regular file"},
      {"sparse 200 GB glyph file", [](const fs::path& ufo, const fs::path&) {
         // 200ULL << 30 is 200 × 2^30 = 214748364800 bytes, far over the 256 MiB glyph limit.
         make_sparse(ufo / "glyphs" / "g0.glif", 200ULL << 30);
       }, "'glyphs/g0.glif' is too large to read (over 256 MiB)"},
      {"sparse glyph among hundreds read in parallel", [](const fs::path& ufo, const fs::path&) {
         // Writes 400 valid glyphs p0 to p399 and a contents.plist listing them all in place of
         // the minimal one, then makes p321 huge; the expected text names that file exactly, so
         // the error has to point at the oversized glyph whatever order the glyphs are read in.
         std::string contents = "<dict>";
         for (int i = 0; i < 400; ++i) {
           const auto file = "p" + std::to_string(i) + ".glif";
           contents += "<key>p" + std::to_string(i) + "</key><string>" + file + "</string>";
           write_text(ufo / "glyphs" / file, glif("p" + std::to_string(i)));
         }
         write_text(ufo / "glyphs" / "contents.plist", plist(contents + "</dict>"));
         make_sparse(ufo / "glyphs" / "p321.glif", 200ULL << 30);
       }, "'glyphs/p321.glif' is too large to read (over 256 MiB)"},
      {"plist just over its limit", [](const fs::path& ufo, const fs::path&) {
         // 256ULL << 20 is 268435456 bytes, exactly 256 MiB, so the extra byte puts lib.plist one
         // byte past its limit.
         make_sparse(ufo / "lib.plist", (256ULL << 20) + 1);
       }, "'lib.plist' is too large to read (over 256 MiB)"},
      {"sparse data file", [](const fs::path& ufo, const fs::path&) {
         // 3ULL << 30 is 3 GiB, so a single data file past the 1 GiB limit is refused by name.
         make_sparse(ufo / "data" / "big.bin", 3ULL << 30);
       }, "'data/big.bin' is too large to read (over 1 GiB)"},
      {"sparse store files over the stores' total", [](const fs::path& ufo, const fs::path&) {
         // Three data files of 300 MiB make 900 MiB, under 1 GiB (1024 MiB); the 300 MiB image
         // lifts the total to 1200 MiB, and the message blames the image although no file alone is
         // over the limit.
         for (int i = 0; i < 3; ++i) make_sparse(ufo / "data" / ("part" + std::to_string(i)), 300ULL << 20);
         make_sparse(ufo / "images" / "huge.png", 300ULL << 20);
       }, "'images/huge.png' is too large to read: the data and images stores would be over 1 GiB together"},
      {"feature file just over its limit", [](const fs::path& ufo, const fs::path&) {
         // 64ULL << 20 is 67108864 bytes; one more byte puts features.fea just past its 64 MiB
         // limit.
         make_sparse(ufo / "features.fea", (64ULL << 20) + 1);
       }, "'features.fea' is too large to read (over 64 MiB)"},
  };
  // Each case gets a fresh folder holding a minimal font with the one glyph a, plus an outside
  // folder with a secret file for the link cases to point at; ASSERT_FALSE stops the loop at the
  // first case that loads, and the label tells which case it was.
  for (const auto& c : cases) {
    TempDir dir;
    const auto ufo = dir / "Font.ufo";
    write_minimal_ufo(ufo, {"a"});
    fs::create_directories(dir / "outside");
    write_text(dir / "outside" / "secret", "not for the font");
    c.plant(ufo, dir / "outside");
    const auto font = load_ufo(ufo);
    ASSERT_FALSE(font) << c.what;
    EXPECT_EQ(font.error().display(), "UFO error: " + c.message) << c.what;
  }
}

// Links among entries that are not the font's own files, here tool/key and a folder named home,
// must not stop the load, and both saving in place and copying must keep them as links rather than
// copy what they point at.
TEST(HostileFolderTest, LinksOutsideTheFontsOwnFilesStayLinksOnSaveAndCopy) {
  TempDir dir;
  const auto ufo = dir / "Font.ufo";
  write_minimal_ufo(ufo, {"a"});
  write_text(dir / "outside" / "secret", "not for the font");
  link_to(ufo / "tool" / "key", dir / "outside" / "secret");
  link_to(ufo / "home", dir / "outside");
  auto font = load_ufo(ufo);
  ASSERT_TRUE(font) << font.error().display();
  ASSERT_TRUE(save_ufo(*font, ufo));
  // A false result from copy_directory_recursive means the copy reported no error.
  ASSERT_FALSE(copy_directory_recursive(ufo, dir / "Copy.ufo"));
  for (const auto& folder : {ufo, dir / "Copy.ufo"}) {
    EXPECT_TRUE(fs::is_symlink(folder / "tool" / "key")) << folder;
    // The copied link still names the same absolute target, so links are reproduced as they read,
    // neither rewritten nor resolved.
    EXPECT_EQ(fs::read_symlink(folder / "tool" / "key"), dir / "outside" / "secret");
    EXPECT_TRUE(fs::is_symlink(folder / "home")) << folder;
    EXPECT_FALSE(fs::exists(folder / "outside")) << "the linked folder is never copied in";
  }
}

// Opening a FIFO for reading blocks until something opens it for writing, so a save or copy that
// tried to read tool/fifo would hang; here both must finish and succeed.
TEST(HostileFolderTest, APipeOutsideTheFontsOwnFilesNeitherHangsNorFailsTheSave) {
  TempDir dir;
  const auto ufo = dir / "Font.ufo";
  write_minimal_ufo(ufo, {"a"});
  fs::create_directories(ufo / "tool");
  make_pipe(ufo / "tool" / "fifo");
  auto font = load_ufo(ufo);
  ASSERT_TRUE(font) << font.error().display();
  EXPECT_TRUE(save_ufo(*font, ufo));
  EXPECT_FALSE(copy_directory_recursive(ufo, dir / "Copy.ufo"));
  // The regular files around the pipe are still copied.
  EXPECT_TRUE(fs::exists(dir / "Copy.ufo" / "metainfo.plist"));
}

// Backslash and colon are ordinary name characters on POSIX file systems, while Windows reads them
// as a separator and a drive mark, so these names show that neither load nor save splits or alters
// them.
TEST(HostileFolderTest, FileNamesWithBackslashesAndColonsOpenAndSave) {
  TempDir dir;
  const auto ufo = dir / "Font.ufo";
  write_minimal_ufo(ufo, {"a"});
  write_text(ufo / "data" / "dir\\name.txt", "backslash");
  write_text(ufo / "data" / "c:colon.txt", "colon");
  // The glyph list now maps glyph a to a file named a\b.glif, with one backslash in the name, and
  // the minimal font's glyph file is renamed to match.
  write_text(ufo / "glyphs" / "contents.plist", plist("<dict><key>a</key><string>a\\b.glif</string></dict>"));
  fs::rename(ufo / "glyphs" / "g0.glif", ufo / "glyphs" / "a\\b.glif");
  auto font = load_ufo(ufo);
  ASSERT_TRUE(font) << font.error().display();
  const auto saved = save_ufo(*font, dir / "Saved.ufo");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(read_text(dir / "Saved.ufo" / "data" / "dir\\name.txt"), "backslash");
  EXPECT_EQ(read_text(dir / "Saved.ufo" / "data" / "c:colon.txt"), "colon");
  EXPECT_TRUE(fs::exists(dir / "Saved.ufo" / "glyphs" / "a\\b.glif"));
  // Loading the saved copy and comparing whole fonts shows the names came through the save
  // unchanged.
  const auto again = load_ufo(dir / "Saved.ufo");
  ASSERT_TRUE(again) << again.error().display();
  EXPECT_EQ(*again, *font);
}

// Font info values too big for a 64-bit integer or a double must come back from a save in their
// original text, not clamped or turned into infinities or zeros.
TEST(HostileFolderTest, NumbersBeyondTheMachinesRangeAreKeptAndWrittenBack) {
  TempDir dir;
  const auto ufo = dir / "Font.ufo";
  write_minimal_ufo(ufo, {"a"});
  write_text(ufo / "fontinfo.plist",
             plist("<dict><key>com.example.big</key><integer>123456789012345678901234567890</integer>"
                   "<key>com.example.negative</key><integer>-99999999999999999999</integer>"
                   "<key>com.example.huge</key><real>1e400</real>"
                   "<key>com.example.tiny</key><real>-1e-400</real></dict>"));
  auto font = load_ufo(ufo);
  ASSERT_TRUE(font) << font.error().display();
  ASSERT_TRUE(save_ufo(*font, ufo));
  // Each kept value is looked for as an exact element in the saved file's text.
  const auto info = read_text(ufo / "fontinfo.plist");
  for (const char* kept : {"<integer>123456789012345678901234567890</integer>",
                           "<integer>-99999999999999999999</integer>", "<real>1e400</real>", "<real>-1e-400</real>"}) {
    EXPECT_NE(info.find(kept), std::string::npos) << kept << "\n" << info;
  }
  EXPECT_EQ(load_ufo(ufo)->font_info, font->font_info);
}

}  // namespace
}  // namespace zarvel::ufo
