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

Font load(const fs::path& path) {
  auto font = load_ufo(path);
  EXPECT_TRUE(font) << font.error().display();
  return font ? std::move(font).value() : Font{};
}

// Every file below `root` with its bytes, for comparing folders.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = read_text(entry.path());
  }
  return files;
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveUfoTest, LoadSaveLoadKeepsTheFont) {
  for (const char* name : {"Rich.ufo", "Old2.ufo", "Old1.ufo"}) {
    TempDir dir;
    auto first = load(kFixtures / name);
    ASSERT_TRUE(save_ufo(first, dir / name)) << name;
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

TEST(SaveUfoTest, FeatureFileIsWrittenWithLineFeedsOnlyAndOnlyWhenNotEmpty) {
  TempDir dir;
  auto font = load(kFixtures / "Old2.ufo");
  font.features = "a;\r\nb;\r\rc;\n";
  ASSERT_TRUE(save_ufo(font, dir / "Out.ufo"));
  EXPECT_EQ(read_text(dir / "Out.ufo" / "features.fea"), "a;\nb;\r\rc;\n");

  font.features.clear();
  ASSERT_TRUE(save_ufo(font, dir / "Out.ufo"));
  EXPECT_FALSE(fs::exists(dir / "Out.ufo" / "features.fea"));
}

struct LeftEntry {
  const char* path;  // below the font folder
  bool kept;         // carried over by the save, or gone with what the font no longer holds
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
      {"data/removed.bin", false},               // taken out of the font's data
      {"glyphs/a.glif", false},                  // the glyph was deleted
      {"glyphs.S_ketch \xC3\x84_/B_.glif", false},  // the layer was deleted
  };
  TempDir dir;
  const auto ufo = dir / "Rich.ufo";
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
  for (const auto& c : cases) {
    if (!fs::exists(ufo / c.path)) write_text(ufo / c.path, std::string("left: ") + c.path);
  }
  auto font = load(ufo);
  font.data.erase("removed.bin");
  font.layers[font.default_layer].glyphs.erase("a");
  font.layers.erase(font.layers.begin() + 2);
  ASSERT_TRUE(save_ufo(font, ufo));
  wait_for_pending_removals();

  for (const auto& c : cases) EXPECT_EQ(fs::exists(ufo / c.path), c.kept) << c.path;
  EXPECT_EQ(read_text(ufo / "Features.FEA"), "left: Features.FEA");
  EXPECT_EQ(read_text(ufo / "features" / "extra.fea"), "languagesystem DFLT dflt;\n");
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
  const auto name = std::string(251, 'N') + ".ufo";  // 255 bytes
  auto font = load(kFixtures / "Old1.ufo");
  ASSERT_TRUE(save_ufo(font, dir / name));
  font.set_family_name("Again");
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

ino_t inode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

TEST(SaveUfoTest, UnchangedGlyphFilesAreReusedOnlyWhereNothingElseSharesThem) {
  TempDir dir;
  const auto ufo = dir / "Rich.ufo";
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
  ASSERT_TRUE(save_ufo(load(ufo), ufo));  // now every file is in the writer's own form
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

TEST(SaveUfoTest, SavingThroughALinkUpdatesTheLinkedFolder) {
  TempDir dir;
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", dir / "Real.ufo"));
  fs::create_directory_symlink(dir / "Real.ufo", dir / "Link.ufo");
  auto font = load(dir / "Link.ufo");
  font.set_family_name("Through Link");
  ASSERT_TRUE(save_ufo(font, dir / "Link.ufo"));
  EXPECT_TRUE(fs::is_symlink(dir / "Link.ufo"));
  wait_for_pending_removals();
  EXPECT_EQ(load(dir / "Real.ufo").family_name(), "Through Link");
  EXPECT_TRUE(fs::exists(dir / "Real.ufo" / "features" / "extra.fea"));
}

TEST(SaveUfoTest, CreatesMissingParentFolders) {
  TempDir dir;
  ASSERT_TRUE(save_ufo(load(kFixtures / "Old1.ufo"), dir / "a" / "b" / "Out.ufo"));
  EXPECT_TRUE(load_ufo(dir / "a" / "b" / "Out.ufo"));
}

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
    if (const auto at = expected.find("{ufo}"); at != std::string::npos) expected.replace(at, 5, ufo.string());
    EXPECT_EQ(saved.error(), expected) << c.what;
    EXPECT_EQ(snapshot(ufo), before) << c.what;
    wait_for_pending_removals();
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Rich.ufo"}) << c.what;
  }
}

TEST(SaveUfoTest, TargetThatCannotBeCreatedIsReported) {
  TempDir dir;
  write_text(dir / "file", "x");
  const auto saved = save_ufo(load(kFixtures / "Old1.ufo"), dir / "file" / "Out.ufo");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "failed to create target font directory");
  EXPECT_EQ(read_text(dir / "file"), "x");
}

}  // namespace
}  // namespace zarvel::ufo
