// Finding the compiled font under the compiler's working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "zarvel/compile/find_first_ttf.hpp"
#include "test_paths.hpp"

namespace fs = std::filesystem;
using zarvel::testing::ScratchDir;

namespace {

struct Layout {
  // Entries are written in the order listed. Expected is a path relative to the scratch folder,
  // and nullopt means no match.
  const char* name;
  std::vector<std::string> entries;  // files; a trailing "/" makes a folder; "a -> b" a link
  std::optional<std::string> expected;
};

void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

void make(const fs::path& root, const std::string& entry) {
  // Splits the entry at " -> " into the link path and its target. The target is used as written,
  // so ".." resolves from the link's own folder.
  if (auto arrow = entry.find(" -> "); arrow != std::string::npos) {
    fs::create_directories((root / entry.substr(0, arrow)).parent_path());
    fs::create_symlink(entry.substr(arrow + 4), root / entry.substr(0, arrow));
  } else if (entry.back() == '/') {
    fs::create_directories(root / entry);
  } else {
    fs::create_directories((root / entry).parent_path());
    zarvel::testing::write_text(root / entry, "x");
  }
}

class FindFirstTtf : public ::testing::TestWithParam<Layout> {};

TEST_P(FindFirstTtf, AnswersTheOnlyMatchOrNone) {
  const auto& c = GetParam();
  ScratchDir dir;
  for (const auto& entry : c.entries) make(dir.path(), entry);
  // The search starts at the scratch folder's root, and expected paths are joined to it.
  auto found = zarvel::compile::find_first_ttf(dir.path());
  if (c.expected) {
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, dir / *c.expected);
  } else {
    EXPECT_FALSE(found.has_value()) << *found;
  }
}

// A match must be a file whose extension is exactly ".ttf". ".ttf" counts as a name with no
// extension, but "..ttf" has one. Folders named x.ttf are searched but never returned, files
// inside the UFO copy are found here, and a link loop must not stop the search from ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindFirstTtf,
    ::testing::Values(Layout{"EmptyFolder", {}, std::nullopt},
                      Layout{"InBuildFolder", {"font.ufo/features.fea", "build/font.ttf"}, "build/font.ttf"},
                      Layout{"DeepInside", {"a/b/c/d/out.ttf"}, "a/b/c/d/out.ttf"},
                      Layout{"InsideTheUfoCopy", {"font.ufo/data/extra.ttf"}, "font.ufo/data/extra.ttf"},
                      Layout{"CapitalExtensionIgnored", {"build/font.TTF", "build/font.Ttf"}, std::nullopt},
                      Layout{"OtherExtensionsIgnored", {"font.otf", "font.ttf.bak", "font.ttfx", "ttf"}, std::nullopt},
                      Layout{"DotOnlyAtStartIsNoExtension", {".ttf"}, std::nullopt},
                      Layout{"TwoLeadingDots", {"..ttf"}, "..ttf"},
                      Layout{"FolderNamedTtfIsSearchedNotAnswered", {"x.ttf/"}, std::nullopt},
                      Layout{"FileInsideFolderNamedTtf", {"x.ttf/y.ttf"}, "x.ttf/y.ttf"},
                      Layout{"LinkLoopEnds", {"a/loop -> ..", "a/b/"}, std::nullopt}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(FindFirstTtfFolder, MissingFolderGivesNone) {
  ScratchDir dir;
  // A root that does not exist gives no result rather than an error.
  EXPECT_FALSE(zarvel::compile::find_first_ttf(dir / "absent").has_value());
}

TEST(FindFirstTtfFolder, OnlyLinkToFolderStillFindsThroughIt) {
  ScratchDir dir;
  ScratchDir elsewhere;
  make(elsewhere.path(), "out/font.ttf");
  // The root holds only a folder link, and the search follows it into the other scratch folder.
  fs::create_directory_symlink(elsewhere / "out", dir / "linked");
  EXPECT_EQ(zarvel::compile::find_first_ttf(dir.path()), dir / "linked/font.ttf");
}

}  // namespace
