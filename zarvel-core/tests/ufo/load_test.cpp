/*
 * Checks load_ufo against fixture fonts and against damaged copies of a minimal font: what each
 * part of a font loads into, what the reader records of the entries it looked at, how fonts in
 * older formats are converted, and which message each failure gives. One test installs a step hook
 * through detail::set_step_hook, passing a function's address with no captured state, so the
 * folder the hook acts on is handed over through a function-local static that the hook clears once
 * it has acted. The hook is removed right after that load so later loads run undisturbed. Each
 * failure case starts from its own temporary folder, so no damage carries over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "step_hook.hpp"
#include "test_support.hpp"
#include "zarvel/ufo/folder_copy.hpp"
#include "zarvel/ufo/load_ufo.hpp"

namespace zarvel::ufo {
namespace {

using namespace testing;

// Rich.ufo is the fixture that fills every part checked here: three layers, anchors, guidelines,
// an image, kerning groups, kerning, features, the data and images stores and a lib.
TEST(LoadUfoTest, LoadsEveryPartOfAFont) {
  const auto font = load_ufo(kFixtures / "Rich.ufo");
  ASSERT_TRUE(font) << font.error().display();
  EXPECT_EQ(font->family_name(), "Rich Test");
  EXPECT_EQ(font->style_name(), "Bold Italic");
  ASSERT_EQ(font->layers.size(), 3u);
  EXPECT_EQ(font->layers[font->default_layer].name, "public.default");
  EXPECT_EQ(font->layers[1].name, "public.background");
  EXPECT_EQ(font->layers[2].name, "Sketch \xC3\x84");
  EXPECT_FALSE(font->layers[1].info.empty()) << "layerinfo.plist";
  EXPECT_EQ(font->layers[1].glyphs.size(), 1u);
  const auto& a = font->layers[font->default_layer].glyphs.at("A");
  EXPECT_EQ(a.anchors.size(), 2u);
  EXPECT_EQ(a.guidelines.size(), 2u);
  EXPECT_EQ(a.object_libs.size(), 1u);
  EXPECT_TRUE(font->layers[font->default_layer].glyphs.at("Aacute").image);
  EXPECT_EQ(font->groups.at("public.kern1.A"), (std::vector<std::string>{"A", "Aacute"}));
  EXPECT_EQ(font->kerning.at("A").at("a"), 12.5);
  // rfind with start position 0 can only match at the very beginning, so comparing the result with
  // 0 checks that the feature text starts with the include line.
  EXPECT_EQ(font->features.rfind("include(features/extra.fea);", 0), 0u);
  EXPECT_EQ(font->data.at("com.example.tool/settings.json"), (std::vector<std::uint8_t>{'{', '"', 'a', '"', ':', ' ',
                                                                                        '1', '}', '\n'}));
  EXPECT_EQ(font->images.count("sketch.png"), 1u);
  EXPECT_TRUE(dict_find(font->lib, "com.example.bytes"));
  EXPECT_FALSE(dict_find(font->lib, "public.objectLibs")) << "held as the font's object libs";
  EXPECT_EQ(font->object_libs.size(), 1u);
}

// What the reader saw of each entry it read or looked for, for a later save to compare with.
TEST(LoadUfoTest, NotesWhatItSawOfEveryEntryItRead) {
  // seen records each entry the load read or looked for, with its kind and, for files, a size
  // stamp and a hash; inode comes from the font folder itself and must be set.
  auto font = load(kFixtures / "Rich.ufo");
  EXPECT_NE(font.seen.inode, 0U);
  using Kind = EntrySeen::Kind;
  // Missing marks an entry that was looked for but absent, here the default layer's
  // layerinfo.plist.
  const std::pair<const char*, Kind> expected[] = {
      {"metainfo.plist", Kind::File},         {"fontinfo.plist", Kind::File},
      {"features.fea", Kind::File},           {"glyphs", Kind::Folder},
      {"glyphs/contents.plist", Kind::File},  {"glyphs/layerinfo.plist", Kind::Missing},
      {"data", Kind::Folder},                 {"data/com.example.tool/settings.json", Kind::File},
      {"images/sketch.png", Kind::File},
  };
  for (const auto& [path, kind] : expected) {
    const auto found = font.seen.entries.find(path);
    ASSERT_NE(found, font.seen.entries.end()) << path;
    EXPECT_EQ(found->second.kind, kind) << path;
  }
  const auto& features = font.seen.entries.at("features.fea").seen;
  // The stamp's size equals the feature text's length, so the text holds the file's bytes with
  // nothing added or dropped.
  EXPECT_EQ(features.stamp.size, font.features.size());
  // The hash comes in two halves; OR-ing them is nonzero when either half is, a check that a hash
  // was taken at all.
  EXPECT_NE(features.hash_low | features.hash_high, 0U);
  EXPECT_EQ(font.seen.entries.count("glyphs/a.glif"), 0U) << "glyph files are the layer's to note";

  // A caller with a feature text of its own has the file stamped, not read.
  const auto unread = load_ufo(kFixtures / "Rich.ufo", LoadOptions{.read_features = false});
  ASSERT_TRUE(unread);
  EXPECT_TRUE(unread->features.empty());
  EXPECT_EQ(unread->seen.entries.at("features.fea").kind, Kind::Unread);
  EXPECT_EQ(load(kFixtures / "Old1.ufo").seen.entries.at("features.fea").kind, Kind::Missing);
}

// Holds the folder the hook should replace, as a function-local static because the hook cannot
// capture it; an empty path means the hook has nothing to do.
fs::path& folder_to_replace() {
  static fs::path folder;
  return folder;
}

// Once the meta information was read, another folder takes the font folder's place.
void replace_the_folder(detail::Step step, std::string_view relative) {
  // Acts only after metainfo.plist was read and only while a folder is pending, so other steps and
  // other files pass through untouched.
  if (step != detail::Step::AfterRead || relative != "metainfo.plist" || folder_to_replace().empty()) return;
  // exchange empties the pending path before acting, so the folder is replaced once even if the
  // hook is called again during the same load.
  const auto folder = std::exchange(folder_to_replace(), fs::path());
  // The original is moved aside and a fresh copy of the same fixture is put at its path, so every
  // file keeps the same contents and the load can notice only that the folder itself is a
  // different one.
  fs::rename(folder, folder.parent_path() / "Moved.ufo");
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", folder));
}

// Part of a font from one folder and part from another is no font: the load fails.
TEST(LoadUfoTest, AFolderReplacedWhileItIsReadFailsTheLoad) {
  TempDir dir;
  const auto ufo = dir / "Rich.ufo";
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
  // The temporary copy is what gets replaced, so the fixture folder is only ever read.
  folder_to_replace() = ufo;
  detail::set_step_hook(&replace_the_folder);
  const auto font = load_ufo(ufo);
  // The hook is removed before any assertion, since a failed ASSERT leaves the test at once and
  // would leave the hook in place for later tests.
  detail::set_step_hook(nullptr);
  // An empty path shows the hook really ran, so the failure checked below comes from the swap.
  EXPECT_TRUE(folder_to_replace().empty()) << "replaced";
  ASSERT_FALSE(font);
  EXPECT_EQ(font.error().display(), "UFO error: the UFO folder was replaced while it was being read");
}

// Names are ordered by their bytes, not alphabetically: A (0x41) and Z (0x5A) come before a (0x61)
// and b (0x62), and the two-byte name whose first byte is 0xC3 comes last; a font with no glyphs
// gives an empty list.
TEST(LoadUfoTest, DefaultLayerNamesAscendInByteOrder) {
  TempDir dir;
  write_minimal_ufo(dir / "Font.ufo", {"b", "A", "a", "\xC3\xA9", "Z"});
  auto font = load_ufo(dir / "Font.ufo");
  ASSERT_TRUE(font) << font.error().display();
  EXPECT_EQ(default_layer_glyph_names(*font), (std::vector<std::string>{"A", "Z", "a", "b", "\xC3\xA9"}));

  write_minimal_ufo(dir / "Empty.ufo", {});
  font = load_ufo(dir / "Empty.ufo");
  ASSERT_TRUE(font) << font.error().display();
  EXPECT_TRUE(default_layer_glyph_names(*font).empty());
}

// Old2.ufo is in format two, whose kerning groups carry other prefixes such as @MMK_L_; each group
// used in kerning gets a copy under a public.kern1 or public.kern2 name, and the kerning pairs are
// rewritten to use those names.
TEST(LoadUfoTest, FormatTwoKerningGroupsAreRenamed) {
  const auto font = load_ufo(kFixtures / "Old2.ufo");
  ASSERT_TRUE(font) << font.error().display();
  EXPECT_EQ(font->layers[font->default_layer].name, "public.default");
  // "public.kern1.O" already exists, so the renamed group takes the next free name.
  EXPECT_EQ(font->groups.at("public.kern1.O1"), (std::vector<std::string>{"O", "Q"}));
  EXPECT_EQ(font->groups.at("public.kern2.O"), (std::vector<std::string>{"O"}));
  EXPECT_EQ(font->groups.at("public.kern2.plain"), (std::vector<std::string>{"Q"}));
  EXPECT_EQ(font->groups.count("@MMK_L_O"), 1u) << "old groups stay";
  EXPECT_EQ(font->kerning.at("public.kern1.O1").at("public.kern2.O"), -20);
  EXPECT_EQ(font->kerning.at("public.kern1.O1").at("Q"), 5.5);
  EXPECT_EQ(font->kerning.at("Q").at("public.kern2.plain"), 7);
  const auto& o = font->layers[font->default_layer].glyphs.at("O");
  ASSERT_EQ(o.anchors.size(), 1u);
  EXPECT_EQ(o.anchors[0].name, "top");
  EXPECT_EQ(font->family_name(), "Old & Two");
  EXPECT_EQ(*dict_find(font->font_info, "openTypeOS2WinAscent"), PlistValue::integer(951)) << "rounded, then made positive";
  EXPECT_EQ(*dict_find(font->font_info, "openTypeHheaAscender"), PlistValue::integer(802)) << "halves to even";
  EXPECT_NE(font->features.find("\r\n"), std::string::npos) << "the feature text is read as it is";
}

// Old1.ufo is in format one: font info keys are converted to their current names and values,
// fontStyle is dropped, and PostScript hint data kept in the lib moves into font info keys such as
// postscriptBlueValues, while other lib keys stay.
TEST(LoadUfoTest, FormatOneFontInfoAndHintsAreConverted) {
  const auto font = load_ufo(kFixtures / "Old1.ufo");
  ASSERT_TRUE(font) << font.error().display();
  const auto text = [&](const char* key) { return dict_find(font->font_info, key)->text; };
  const auto integer = [&](const char* key) { return dict_find(font->font_info, key)->int_value; };
  EXPECT_EQ(text("styleMapStyleName"), "bold");
  EXPECT_EQ(text("styleMapFamilyName"), "Old One Menu");
  EXPECT_EQ(text("postscriptFontName"), "OldOne-Bold");
  EXPECT_EQ(integer("openTypeOS2WidthClass"), 3);
  EXPECT_EQ(integer("postscriptWindowsCharacterSet"), 1);
  EXPECT_EQ(integer("openTypeOS2WeightClass"), 700);
  EXPECT_FALSE(dict_find(font->font_info, "fontStyle"));
  const auto* blues = dict_find(font->font_info, "postscriptBlueValues");
  ASSERT_TRUE(blues);
  ASSERT_EQ(blues->items.size(), 4u);
  EXPECT_EQ(blues->items[2].int_value, 500);
  EXPECT_EQ(dict_find(font->font_info, "postscriptBlueScale")->real_value, 0.039625);
  EXPECT_TRUE(dict_find(font->font_info, "postscriptStemSnapH"));
  EXPECT_FALSE(dict_find(font->lib, "org.robofab.postScriptHintData"));
  EXPECT_TRUE(dict_find(font->lib, "com.example.kept"));
}

// One kind of damage to apply to a fresh minimal font, with the message expected after the "UFO
// error: " prefix.
struct BrokenUfo {
  const char* what;
  std::function<void(const fs::path&)> damage;
  std::string message;  // "{ufo}" stands for the font's folder
};

const std::string kMeta3 =
    plist("<dict><key>creator</key><string>t</string><key>formatVersion</key><integer>3</integer></dict>");

// Messages name the file or stage that failed, so several different kinds of damage share one
// message: a future formatVersion reads like a malformed metainfo.plist, and a malformed, missing
// or escaping glyph file all give the same layer message.
TEST(LoadUfoTest, EveryFailureAnswersItsMessage) {
  const BrokenUfo cases[] = {
      {"missing path", [](const fs::path& ufo) { fs::remove_all(ufo); }, "cannot access UFO package"},
      {"file",
       [](const fs::path& ufo) {
         fs::remove_all(ufo);
         write_text(ufo, "x");
       },
       "only UFO (directory) packages are supported"},
      {"no metainfo", [](const fs::path& ufo) { fs::remove(ufo / "metainfo.plist"); },
       "cannot find the metainfo.plist file"},
      {"bad metainfo", [](const fs::path& ufo) { write_text(ufo / "metainfo.plist", "<plist><dict>"); },
       "failed to parse metainfo.plist file"},
      {"future format",
       [](const fs::path& ufo) {
         write_text(ufo / "metainfo.plist", plist("<dict><key>formatVersion</key><integer>4</integer></dict>"));
       },
       "failed to parse metainfo.plist file"},
      {"bad fontinfo", [](const fs::path& ufo) { write_text(ufo / "fontinfo.plist", "<plist>"); },
       "failed to parse fontinfo.plist file"},
      {"fontinfo not a dict", [](const fs::path& ufo) { write_text(ufo / "fontinfo.plist", plist("<array/>")); },
       "failed to load font info data"},
      {"bad lib", [](const fs::path& ufo) { write_text(ufo / "lib.plist", "garbage"); },
       "failed to parse lib.plist file"},
      {"lib using an entity it declares",
       [](const fs::path& ufo) {
         // Only XML's predefined entities and character references legal in XML are read; a
         // declared entity such as &v; is refused, and the message quotes the reference.
         write_text(ufo / "lib.plist", "<!DOCTYPE plist [<!ENTITY v \"1.0\">]>" + plist("<dict><key>v</key><string>&v;</string></dict>"));
       },
       "failed to parse lib.plist file: it holds the reference '&v;': only XML's own entities and characters are read"},
      {"layercontents with a character XML does not allow",
       [](const fs::path& ufo) {
         write_text(ufo / "layercontents.plist",
                    plist("<array><array><string>public.default&#1;</string><string>glyphs</string></array></array>"));
       },
       "failed to parse layercontents.plist file: it holds the reference '&#1;': only XML's own entities and "
       "characters are read"},
      {"lib not a dict", [](const fs::path& ufo) { write_text(ufo / "lib.plist", plist("<string>x</string>")); },
       "the lib.plist file must contain a dictionary (<dict>...</dict>)"},
      {"bad groups", [](const fs::path& ufo) { write_text(ufo / "groups.plist", "<plist><dict><key>"); },
       "failed to parse groups.plist file"},
      {"group not a list",
       [](const fs::path& ufo) {
         write_text(ufo / "groups.plist", plist("<dict><key>g</key><string>a</string></dict>"));
       },
       "failed to load (kerning) groups"},
      {"kerning value not a number",
       [](const fs::path& ufo) {
         write_text(ufo / "kerning.plist",
                    plist("<dict><key>a</key><dict><key>b</key><string>1</string></dict></dict>"));
       },
       "failed to parse kerning.plist file"},
      {"no layercontents", [](const fs::path& ufo) { fs::remove(ufo / "layercontents.plist"); },
       "cannot find the layercontents.plist file"},
      {"layercontents escapes the folder",
       [](const fs::path& ufo) {
         // A layer folder named with .. would lie outside the font, so the layer list holding it
         // is refused.
         write_text(ufo / "layercontents.plist",
                    plist("<array><array><string>public.default</string><string>glyphs</string></array>"
                          "<array><string>x</string><string>../elsewhere</string></array></array>"));
       },
       "failed to parse layercontents.plist file"},
      {"no default layer listed",
       [](const fs::path& ufo) {
         write_text(ufo / "layercontents.plist",
                    plist("<array><array><string>other</string><string>glyphs.other</string></array></array>"));
       },
       "missing the default layer ('glyphs' subdirectory)"},
      {"no glyphs folder", [](const fs::path& ufo) { fs::remove_all(ufo / "glyphs"); },
       "missing the default layer ('glyphs' subdirectory)"},
      {"malformed glif", [](const fs::path& ufo) { write_text(ufo / "glyphs" / "g0.glif", "<glyph"); },
       "failed to load layer 'public.default' from '{ufo}/glyphs'"},
      {"missing glif", [](const fs::path& ufo) { fs::remove(ufo / "glyphs" / "g0.glif"); },
       "failed to load layer 'public.default' from '{ufo}/glyphs'"},
      {"glif path escapes the layer",
       [](const fs::path& ufo) {
         // A glyph file name leading out of the layer folder fails that layer even though it names
         // a real file.
         write_text(ufo / "glyphs" / "contents.plist", plist("<dict><key>a</key><string>../metainfo.plist</string></dict>"));
       },
       "failed to load layer 'public.default' from '{ufo}/glyphs'"},
      {"missing second layer folder",
       [](const fs::path& ufo) {
         write_text(ufo / "layercontents.plist",
                    plist("<array><array><string>public.default</string><string>glyphs</string></array>"
                          "<array><string>back</string><string>glyphs.back</string></array></array>"));
       },
       "failed to load layer 'back' from '{ufo}/glyphs.back'"},
      {"features not UTF-8", [](const fs::path& ufo) { write_text(ufo / "features.fea", "feature \xFF\xFE;"); },
       "failed to read features.fea file"},
      {"features is a folder", [](const fs::path& ufo) { fs::create_directory(ufo / "features.fea"); },
       "failed to read features.fea file"},
      {"data is a file", [](const fs::path& ufo) { write_text(ufo / "data", "x"); }, "failed to load data store"},
      {"images is a file", [](const fs::path& ufo) { write_text(ufo / "images", "x"); }, "failed to load images store"},
      {"old hint data malformed",
       [](const fs::path& ufo) {
         // Format one keeps PostScript hints in the lib; a blueValues that is not a list of number
         // pairs fails the upgrade, and the message names the key.
         write_text(ufo / "metainfo.plist", plist("<dict><key>formatVersion</key><integer>1</integer></dict>"));
         write_text(ufo / "lib.plist",
                    plist("<dict><key>org.robofab.postScriptHintData</key><dict><key>blueValues</key>"
                          "<string>x</string></dict></dict>"));
       },
       "failed to upgrade old lib.plist to current fontinfo.plist data: 'blueValues' is not a list of number pairs"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto ufo = dir / "Font.ufo";
    write_minimal_ufo(ufo, {"a"});
    c.damage(ufo);
    const auto font = load_ufo(ufo);
    ASSERT_FALSE(font) << c.what;
    auto expected = c.message;
    // Only the first {ufo} is replaced, 5 being its length; '{ufo}/glyphs' becomes the temporary
    // Font.ufo path followed by /glyphs.
    if (const auto at = expected.find("{ufo}"); at != std::string::npos) expected.replace(at, 5, ufo.string());
    EXPECT_EQ(font.error().kind(), CoreError::Kind::Ufo) << c.what;
    EXPECT_EQ(font.error().display(), "UFO error: " + expected) << c.what;
  }
}

}  // namespace
}  // namespace zarvel::ufo
