/*
 * Tests save_ufo end to end: a font is loaded from a fixture copy, changed in memory, saved over
 * or beside a folder, and the result is checked by reloading it, reading files, comparing inodes
 * and listing the parent folder. Files the writer does not produce are expected to be carried
 * over, while entries belonging to content the font dropped are expected to go. A glyph file is
 * expected to be reused only while it is unchanged and unshared. snapshot and entries record a
 * folder before and after a save. Tests that list the parent call wait_for_pending_removals first,
 * so the old folder can be checked for.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "layer_folders.hpp"
#include "test_support.hpp"
#include "zarvel/ufo/folder_copy.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::ufo {
namespace {

using namespace testing;

// Every file below `root` with its bytes, for comparing folders.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Only regular files are keyed, by path relative to `root`, so empty folders and links never
    // count and snapshots of two roots can be compared.
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = read_text(entry.path());
  }
  return files;
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Sorted so the comparison does not depend on the order in which the directory is iterated.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveUfoTest, LoadSaveLoadKeepsTheFont) {
  for (const char* name : {"Rich.ufo", "Old2.ufo", "Old1.ufo"}) {
    TempDir dir;
    auto first = load(kFixtures / name);
    ASSERT_TRUE(save_ufo(first, dir / name)) << name;
    // The writer turns each CRLF into LF (see the feature test below), so the expected font drops
    // its carriage returns; this matches only while the fixtures hold no lone ones.
    std::erase(first.features, '\r');  // written with line feeds only
    EXPECT_EQ(load(dir / name), first) << name;
  }
}

TEST(SaveUfoTest, WritesFormatThreeInTheWritersLayout) {
  TempDir dir;
  auto font = load(kFixtures / "Old2.ufo");
  ASSERT_TRUE(save_ufo(font, dir / "Out.ufo"));
  const auto meta = read_text(dir / "Out.ufo" / "metainfo.plist");
  EXPECT_NE(meta.find("<dict>\n\t<key>creator</key>\n\t<string>org.zarvel.ufo</string>\n"
                      "\t<key>formatVersion</key>\n\t<integer>3</integer>\n</dict>"),
            std::string::npos)
      << meta;
  EXPECT_TRUE(fs::exists(dir / "Out.ufo" / "layercontents.plist"));
  const auto glif = read_text(dir / "Out.ufo" / "glyphs" / "O_.glif");
  EXPECT_NE(glif.find("<glyph name=\"O\" format=\"2\">\n\t<advance width=\"600\"/>\n"), std::string::npos) << glif;
  EXPECT_NE(glif.find("\t<anchor x=\"300\" y=\"700\" name=\"top\"/>\n"), std::string::npos) << glif;
}

// Values that overflow a double (1e400, -1E999) are expected as "inf" and "-inf". Negative zero
// keeps its sign as "-0", and a whole real such as -12.0 is written as an integer.
TEST(SaveUfoTest, KerningKeepsTheValuesPythonReads) {
  TempDir dir;
  const auto ufo = dir / "Font.ufo";
  write_minimal_ufo(ufo, {"a", "b"});
  write_text(ufo / "kerning.plist", plist("<dict><key>a</key><dict>"
                                          "<key>a</key><real>1e400</real><key>b</key><real>-0.0</real>"
                                          "</dict><key>b</key><dict><key>a</key><real>-1E999</real>"
                                          "<key>b</key><real>-12.0</real></dict></dict>"));
  ASSERT_TRUE(save_ufo(load(ufo), ufo));
  const auto kerning = read_text(ufo / "kerning.plist");
  // Two tabs: these are entries of the inner dictionary of each first glyph.
  for (const char* pair : {"<key>a</key>\n\t\t<real>inf</real>", "<key>b</key>\n\t\t<real>-0</real>",
                           "<key>a</key>\n\t\t<real>-inf</real>", "<key>b</key>\n\t\t<integer>-12</integer>"}) {
    EXPECT_NE(kerning.find(pair), std::string::npos) << pair << " in\n" << kerning;
  }
}

TEST(SaveUfoTest, FeatureFileIsWrittenWithLineFeedsOnlyAndOnlyWhenNotEmpty) {
  TempDir dir;
  auto font = load(kFixtures / "Old2.ufo");
  // Only a carriage return followed by a line feed is dropped: "a;\r\nb;\r\rc;\n" becomes
  // "a;\nb;\r\rc;\n", so the lone pair of carriage returns stays.
  font.features = "a;\r\nb;\r\rc;\n";
  ASSERT_TRUE(save_ufo(font, dir / "Out.ufo"));
  EXPECT_EQ(read_text(dir / "Out.ufo" / "features.fea"), "a;\nb;\r\rc;\n");

  // Saved again over the same folder, an empty feature text removes the features.fea the first
  // save wrote.
  font.features.clear();
  ASSERT_TRUE(save_ufo(font, dir / "Out.ufo"));
  EXPECT_FALSE(fs::exists(dir / "Out.ufo" / "features.fea"));
}

// One expectation of what stays below the font folder after a save over it.
struct LeftEntry {
  const char* path;     // below the font folder
  bool kept;            // carried over by the save, or gone with what the font no longer holds
  bool folder = false;  // an empty folder rather than a file
};

TEST(SaveUfoTest, SavingOverAFolderKeepsEverythingTheWriterDoesNotProduce) {
  const LeftEntry cases[] = {
      {"tool/deep/state.json", true},
      {"glyphs.old/x.glif", true},               // a layer-like folder the font does not list
      {"glyphs.txt", true},                      // a file named like a layer
      {"GLYPHS.crayon/notes.txt", true},
      {"Features.FEA", true},                    // the writer's name in another letter case
      {"METAINFO.PLIST", true},
      {"Data/other.bin", true},
      {"glyphs/stale.glif", true},               // not listed in contents.plist
      {"glyphs/Contents.plist", true},
      {"glyphs.public.background/notes.txt", true},
      {"data/empty", true, true},                // the data store's folders that hold no file
      {"data/com.example.tool/empty/deeper", true, true},
      {"images/.svn", true, true},
      {"data/removed.bin", false},               // taken out of the font's data
      {"glyphs/a.glif", false},                  // the glyph was deleted
      {"glyphs.S_ketch \xC3\x84_/B_.glif", false},  // the layer was deleted
  };
  TempDir dir;
  const auto ufo = dir / "Rich.ufo";
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
  for (const auto& c : cases) {
    // A file row naming a file the fixture already holds keeps its contents, so the loaded font
    // still matches the fixture there.
    if (c.folder) fs::create_directories(ufo / c.path);
    else if (!fs::exists(ufo / c.path)) write_text(ufo / c.path, std::string("left: ") + c.path);
  }
  auto font = load(ufo);
  font.data.erase("removed.bin");
  font.layers[font.default_layer].glyphs.erase("a");
  // Index 2 is expected to be the layer whose folder the last row expects to be gone.
  font.layers.erase(font.layers.begin() + 2);
  ASSERT_TRUE(save_ufo(font, ufo));
  // The folder being replaced may still be removed in the background; the parent is listed below.
  wait_for_pending_removals();

  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(ufo / c.path), c.kept) << c.path;
    // A kept empty folder must come back empty, not filled by the writer.
    if (c.kept && c.folder) {
      EXPECT_TRUE(fs::is_empty(ufo / c.path)) << c.path;
    }
  }
  EXPECT_EQ(read_text(ufo / "Features.FEA"), "left: Features.FEA");
  EXPECT_EQ(read_text(ufo / "features" / "extra.fea"), "languagesystem DFLT dflt;\n");
  // Not among the rows: a file the fixture itself holds, carried over like the rest.
  EXPECT_EQ(read_text(ufo / ".tool-state"), "kept by another tool\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Rich.ufo"}) << "no work folders left behind";
  std::erase(font.features, '\r');
  EXPECT_EQ(load(ufo), font);
}

TEST(SaveUfoTest, EmptiedFeaturesAndStoresAreRemovedNotCarriedOver) {
  TempDir dir;
  const auto ufo = dir / "Rich.ufo";
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
  auto font = load(ufo);
  font.features.clear();
  font.data.clear();
  font.images.clear();
  ASSERT_TRUE(save_ufo(font, ufo));
  for (const char* gone : {"features.fea", "data", "images"}) EXPECT_FALSE(fs::exists(ufo / gone)) << gone;
  EXPECT_TRUE(fs::exists(ufo / "features" / "extra.fea"));
}

// A store holding only folders loads as empty data, yet its folders are expected to survive; a
// save removes a store only when the font emptied it (see the test above).
TEST(SaveUfoTest, ADataStoreOfEmptyFoldersIsKept) {
  TempDir dir;
  const auto ufo = dir / "Font.ufo";
  write_minimal_ufo(ufo, {"a"});
  for (const char* folder : {"data/com.example.cache", "data/com.example.tool/presets/user"}) {
    fs::create_directories(ufo / folder);
  }
  auto font = load(ufo);
  EXPECT_TRUE(font.data.empty());
  ASSERT_TRUE(save_ufo(font, ufo));
  EXPECT_EQ(entries(ufo / "data"), (std::vector<std::string>{"com.example.cache", "com.example.tool"}));
  EXPECT_TRUE(fs::is_empty(ufo / "data" / "com.example.cache"));
  EXPECT_EQ(entries(ufo / "data" / "com.example.tool" / "presets"), std::vector<std::string>{"user"});

  fs::remove_all(ufo / "data");
  fs::create_directory(ufo / "data");
  // Even a data folder with nothing in it is kept when the font never had data there.
  ASSERT_TRUE(save_ufo(load(ufo), ufo));
  EXPECT_TRUE(fs::is_directory(ufo / "data")) << "an empty store stays where it was";
}

TEST(SaveUfoTest, SavingOntoAnotherUfoReplacesItWholeAndKeepsTheSourcesFiles) {
  TempDir dir;
  const auto source = dir / "Rich.ufo";
  const auto other = dir / "Other.ufo";
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", source));
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Old2.ufo", other));
  write_text(other / "only-in-other.txt", "x");
  write_text(other / "glyphs" / "unlisted.glif", "x");
  auto font = load(source);
  font.set_family_name("Saved As");
  // With carry_over_from, files not produced by the writer come from the source, not from the
  // target, so the target's own extras and its unlisted glif are expected to go.
  ASSERT_TRUE(save_ufo(font, other, {.carry_over_from = source}));
  wait_for_pending_removals();

  std::erase(font.features, '\r');
  EXPECT_EQ(load(other), font) << "nothing of the other font's groups, kerning or lib is merged in";
  EXPECT_FALSE(fs::exists(other / "only-in-other.txt"));
  EXPECT_FALSE(fs::exists(other / "glyphs" / "unlisted.glif"));
  EXPECT_EQ(read_text(other / "features" / "extra.fea"), "languagesystem DFLT dflt;\n");
  EXPECT_EQ(load(source).family_name(), "Rich Test") << "the source is untouched";
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"Other.ufo", "Rich.ufo"}));
}

TEST(SaveUfoTest, NamesNearTheFileNameLimitCanBeSaved) {
  TempDir dir;
  // 251 'N's plus ".ufo" give 255 bytes, the longest single name most file systems allow.
  const auto name = std::string(251, 'N') + ".ufo";  // 255 bytes
  auto font = load(kFixtures / "Old1.ufo");
  ASSERT_TRUE(save_ufo(font, dir / name));
  font.set_family_name("Again");
  // The second save replaces an existing folder of that name; the listing below checks that no
  // other name is left beside it.
  ASSERT_TRUE(save_ufo(font, dir / name)) << "over the existing folder";
  wait_for_pending_removals();
  EXPECT_EQ(load(dir / name).family_name(), "Again");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{name});
}

TEST(SaveUfoTest, AFileAtTheTargetIsNeverReplaced) {
  TempDir dir;
  write_text(dir / "Out.ufo", "a file");
  const auto saved = save_ufo(load(kFixtures / "Old1.ufo"), dir / "Out.ufo");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "'" + (dir / "Out.ufo").string() + "' exists and is not a folder");
  EXPECT_EQ(read_text(dir / "Out.ufo"), "a file");
}

// stat follows links. Equal inodes before and after a save mean the file was reused rather than
// written anew.
ino_t inode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

TEST(SaveUfoTest, UnchangedGlyphFilesAreReusedOnlyWhereNothingElseSharesThem) {
  TempDir dir;
  const auto ufo = dir / "Rich.ufo";
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
  // After this save an unchanged glyph is byte for byte what the writer would write, so it can be
  // reused.
  ASSERT_TRUE(save_ufo(load(ufo), ufo));  // now every file is in the writer's own form
  // The second link raises B_.glif's link count. A save must not reuse a file shared this way, or
  // writing it would also change the backup.
  fs::create_hard_link(ufo / "glyphs" / "B_.glif", dir / "backup-of-B.glif");  // a hard-link backup
  const auto a_before = inode_of(ufo / "glyphs" / "a.glif");
  auto font = load(ufo);
  font.layers[font.default_layer].glyphs.at("A").width += 1;
  ASSERT_TRUE(save_ufo(font, ufo));
  wait_for_pending_removals();

  EXPECT_EQ(inode_of(ufo / "glyphs" / "a.glif"), a_before) << "unchanged and unshared: reused";
  EXPECT_NE(read_text(ufo / "glyphs" / "A_.glif"), read_text(kFixtures / "Rich.ufo" / "glyphs" / "A_.glif"));
  EXPECT_NE(inode_of(ufo / "glyphs" / "B_.glif"), inode_of(dir / "backup-of-B.glif")) << "the backup stays apart";

  // Saved under another name, the font shares no file with its source.
  ASSERT_TRUE(save_ufo(font, dir / "Copy.ufo", {.carry_over_from = ufo}));
  EXPECT_NE(inode_of(dir / "Copy.ufo" / "glyphs" / "a.glif"), inode_of(ufo / "glyphs" / "a.glif"));
  std::erase(font.features, '\r');
  EXPECT_EQ(load(ufo), font);
  EXPECT_EQ(load(dir / "Copy.ufo"), font);
}

// The inode change time in nanoseconds. It moves on content writes and on metadata changes such as
// new links, which the modification time may not show.
std::int64_t changed_ns(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

// Waits until the file system's clock has moved far enough past the last change of every file
// below `folder` for a load from now on to trust what it sees of them.
void wait_until_settled(const fs::path& folder) {
  // Starts from the newest change time of any entry below `folder`.
  std::int64_t newest = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) newest = std::max(newest, changed_ns(entry.path()));
  const auto probe = folder / "clock-probe";
  while (true) {
    // A fresh folder is created only to read what the file system's clock says now.
    ASSERT_TRUE(fs::create_directory(probe));
    const int fd = ::open(probe.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const auto clock = detail::read_folder_clock(fd);
    ::close(fd);
    fs::remove(probe);
    // Example: with a tick of 50 and the newest change at 1,000, this returns once the clock
    // stamps past 1,100. That is a margin beyond the single tick settled_before_read asks for
    // (tested below).
    if (clock.stamped_ns - newest > 2 * clock.tick_ns) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Overwrites `from` with `to` (as long) inside the file, keeping the file itself.
void rewrite_in_place(const fs::path& file, const std::string& from, const std::string& to) {
  auto text = read_text(file);
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), to);
  // Opening for reading and writing does not truncate, so the file keeps its inode and size and
  // only its bytes differ; a shorter `to` would leave the old tail in place.
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

TEST(SaveUfoTest, AGlyphFileIsReusedUnreadOnlyWhileItIsAsTheLoadSawIt) {
  // `glif` is the target's a.glif, holding "0061" (its unicode) as the font does.
  struct Case {
    const char* what;
    bool load_a_copy;  // the font comes from a copy of the target, so no file of the target was seen
    std::function<void(const fs::path& glif, const fs::path& dir, Font& font)> change;
  };
  const auto other_unicode = [](const fs::path& glif, const fs::path&, Font&) { rewrite_in_place(glif, "0061", "0062"); };
  const Case cases[] = {
      {"left alone", false, [](const fs::path&, const fs::path&, Font&) {}},
      {"rewritten in place, same size", false, other_unicode},
      {"replaced by another file of the same size", false,
       [](const fs::path& glif, const fs::path& dir, Font&) {
         // The copy gets its own inode, and the rename then puts a file of the same size but a new
         // identity under the old name.
         fs::copy_file(glif, dir / "other.glif");
         rewrite_in_place(dir / "other.glif", "0061", "0062");
         fs::rename(dir / "other.glif", glif);
       }},
      {"given a second name", false,
       [](const fs::path& glif, const fs::path& dir, Font&) { fs::create_hard_link(glif, dir / "second-name.glif"); }},
      {"glyph changed in memory, same size", false,
       [](const fs::path&, const fs::path&, Font& font) {
         // "0061" becomes "0062" in the text the writer produces, so the file size does not
         // change.
         font.layers[font.default_layer].glyphs.at("a").unicodes = {0x62};
       }},
      {"loaded from a copy", true, other_unicode},
  };
  TempDir dir;
  const auto folder_of = [&](std::size_t i) { return dir / ("case-" + std::to_string(i)); };
  // Every case is prepared first, then one wait settles them all, so each load below can trust the
  // stamps without waiting per case.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto ufo = folder_of(i) / "Rich.ufo";
    fs::create_directories(folder_of(i));
    ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
    ASSERT_TRUE(save_ufo(load(ufo), ufo));  // every file in the writer's own form
    wait_for_pending_removals();
    if (cases[i].load_a_copy) {
      ASSERT_FALSE(copy_directory_recursive(ufo, folder_of(i) / "Copy.ufo"));
    }
  }
  wait_until_settled(dir.path());

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    const auto ufo = folder_of(i) / "Rich.ufo";
    const auto glif = ufo / "glyphs" / "a.glif";
    const auto original = read_text(glif);
    const auto original_inode = inode_of(glif);
    auto font = load(c.load_a_copy ? folder_of(i) / "Copy.ufo" : ufo);
    const auto glyph_as_loaded = font.layers[font.default_layer].glyphs.at("a");
    c.change(glif, folder_of(i), font);
    // Only a change to the bytes the font was read from must be refused; a second hard link leaves
    // the bytes alone and falls through to a save.
    if (!c.load_a_copy && read_text(glif) != original) {
      // Another program changed the file the font was read from: writing the font would undo that.
      const auto changed = read_text(glif);
      const auto refused = save_ufo(font, ufo);
      ASSERT_FALSE(refused);
      EXPECT_NE(refused.error().find("'glyphs/a.glif' in '" + ufo.string() + "' was changed by another program"),
                std::string::npos)
          << refused.error();
      EXPECT_EQ(read_text(glif), changed);
      continue;
    }
    ASSERT_TRUE(save_ufo(font, ufo));
    wait_for_pending_removals();

    EXPECT_EQ(load(ufo), font) << "the saved folder holds the font, not what the file became";
    // Whether the file was reused or rewritten, an unchanged glyph must come out as the same
    // bytes.
    if (font.layers[font.default_layer].glyphs.at("a") == glyph_as_loaded) {
      EXPECT_EQ(read_text(glif), original);
    }
    // Case 0 touched nothing, so its file must be the very same inode.
    if (i == 0) {
      EXPECT_EQ(inode_of(glif), original_inode) << "an unchanged file is reused";
    }
    // Only the "second name" case creates this link. The shared file must be replaced, and the
    // other name must keep the old bytes.
    if (fs::exists(folder_of(i) / "second-name.glif")) {
      EXPECT_NE(inode_of(glif), inode_of(folder_of(i) / "second-name.glif")) << "a file with another name is not shared";
      EXPECT_EQ(read_text(folder_of(i) / "second-name.glif"), original);
    }
  }
}

TEST(SaveUfoTest, AFileCountsAsUnchangedOnlyWhenItsLastChangeLiesATickBeforeTheRead) {
  constexpr std::int64_t kTick = 50;
  // The folder was stamped at 1,000 on the file system's clock, 100 after the read on the steady
  // clock: the read was at 900 on the file system's clock.
  const detail::FolderClock clock{1000, 5100, kTick};
  struct Case {
    std::int64_t changed;
    std::int64_t read_from;
    bool settled;
  };
  // The read at steady time 5,000 lies 100 before 5,100, so it is 900 on the file system's clock.
  // A file is settled only when it changed before 900 − 50 = 850, so 849 passes and 850 fails.
  const Case cases[] = {
      {849, 5000, true},   // more than a tick before the read
      {850, 5000, false},  // a tick before: a write right after the read could share its stamp
      {899, 5000, false},
      {950, 5000, false},  // after the read's moment (a clock set back)
      {849, 0, false},     // no read time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changed);
    FileSeen seen;
    seen.stamp.changed_ns = c.changed;
    seen.read_from_ns = c.read_from;
    EXPECT_EQ(detail::settled_before_read(seen, clock), c.settled);
  }
  // A default-constructed clock alone makes every file count as unsettled.
  EXPECT_FALSE(detail::settled_before_read(FileSeen{{}, 0, 0, 5000}, detail::FolderClock{})) << "no clock";
}

TEST(SaveUfoTest, SavingThroughALinkUpdatesTheLinkedFolder) {
  TempDir dir;
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", dir / "Real.ufo"));
  fs::create_directory_symlink(dir / "Real.ufo", dir / "Link.ufo");
  auto font = load(dir / "Link.ufo");
  font.set_family_name("Through Link");
  ASSERT_TRUE(save_ufo(font, dir / "Link.ufo"));
  // The link itself stays a link; the linked folder is what gets replaced.
  EXPECT_TRUE(fs::is_symlink(dir / "Link.ufo"));
  wait_for_pending_removals();
  EXPECT_EQ(load(dir / "Real.ufo").family_name(), "Through Link");
  // Extras of the linked folder are carried over as in any in-place save.
  EXPECT_TRUE(fs::exists(dir / "Real.ufo" / "features" / "extra.fea"));
}

TEST(SaveUfoTest, CreatesMissingParentFolders) {
  TempDir dir;
  // The missing folders "a" and "b" are created on the way to the target.
  ASSERT_TRUE(save_ufo(load(kFixtures / "Old1.ufo"), dir / "a" / "b" / "Out.ufo"));
  EXPECT_TRUE(load_ufo(dir / "a" / "b" / "Out.ufo"));
}

// One way to make a font unsaveable, with the exact error expected.
struct BadFont {
  const char* what;
  std::function<void(Font&)> spoil;
  std::string message;  // "{ufo}" stands for the target folder
};

TEST(SaveUfoTest, AFailedSaveAnswersItsMessageAndLeavesTheFolderAsItWas) {
  const BadFont cases[] = {
      {"object libs in the font lib", [](Font& f) { f.lib.push_back({"public.objectLibs", PlistValue::dict({})}); },
       "the lib key 'public.objectLibs' is managed by the UFO writer and must not be set by hand"},
      {"object libs in a glyph lib",
       [](Font& f) {
         // layers[1] is the layer the "unwritable glyph" row names: public.background.
         f.layers[1].glyphs.at("A").lib.push_back({"public.objectLibs", PlistValue::dict({})});
       },
       "the lib key 'public.objectLibs' is managed by the UFO writer and must not be set by hand"},
      {"family name not a text", [](Font& f) { dict_set(f.font_info, "familyName", PlistValue::integer(1)); },
       "font info contains invalid data: 'familyName' is not a string"},
      {"guideline not a dictionary",
       [](Font& f) { dict_set(f.font_info, "guidelines", PlistValue::array({PlistValue::integer(1)})); },
       "font info contains invalid data: a guideline is not a dictionary"},
      {"data path leaves the store", [](Font& f) { f.data["../escape.txt"] = {1}; },
       "store entry '../escape.txt' is invalid"},
      {"absolute data path", [](Font& f) { f.data["/etc/x"] = {1}; }, "store entry '/etc/x' is invalid"},
      {"image in a subfolder", [](Font& f) { f.images["sub/x.png"] = {1}; }, "store entry 'sub/x.png' is invalid"},
      {"unwritable glyph", [](Font& f) { f.layers[1].glyphs.at("A").note = std::string("\x01"); },
       "failed to write layer 'public.background' to '{ufo}/glyphs.public.background'"},
      {"unwritable lib value", [](Font& f) { f.lib.push_back({"bad", PlistValue::string("\x02")}); },
       "failed to write lib.plist file"},
      {"unwritable font info", [](Font& f) { dict_set(f.font_info, "note", PlistValue::string("\x03")); },
       "failed to write fontinfo.plist file"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto ufo = dir / "Rich.ufo";
    ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
    const auto before = snapshot(ufo);
    auto font = load(ufo);
    c.spoil(font);
    const auto saved = save_ufo(font, ufo);
    ASSERT_FALSE(saved) << c.what;
    auto expected = c.message;
    // The five characters of "{ufo}" are replaced once by the target path.
    if (const auto at = expected.find("{ufo}"); at != std::string::npos) expected.replace(at, 5, ufo.string());
    EXPECT_EQ(saved.error(), expected) << c.what;
    // A failed save must leave every file's bytes as they were.
    EXPECT_EQ(snapshot(ufo), before) << c.what;
    wait_for_pending_removals();
    // Neither a work folder nor a half-written copy may remain beside the font.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Rich.ufo"}) << c.what;
  }
}

TEST(SaveUfoTest, TargetThatCannotBeCreatedIsReported) {
  TempDir dir;
  write_text(dir / "file", "x");
  // The parent of the target is a regular file, so creating the target fails with ENOTDIR (20),
  // and the message must say so.
  const auto saved = save_ufo(load(kFixtures / "Old1.ufo"), dir / "file" / "Out.ufo");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "failed to create target font directory '" + (dir / "file" / "Out.ufo").string() +
                               "': Not a directory (os error 20)");
  EXPECT_EQ(read_text(dir / "file"), "x");
}

}  // namespace
}  // namespace zarvel::ufo
