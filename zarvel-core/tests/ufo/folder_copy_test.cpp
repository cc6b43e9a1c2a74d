/*
 * Tests copy_directory_recursive and ufo::copy_file against real folders inside a per-test
 * TempDir. The cases cover a full tree copy, merging into an existing target, creating missing
 * parent folders, a missing source, and symbolic links. Both functions return an error value that
 * tests false on success and otherwise compares equal to a std::errc and can be rendered with
 * os_error_text.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"
#include "zarvel/core/os_error.hpp"
#include "zarvel/ufo/folder_copy.hpp"

namespace zarvel::ufo {
namespace {

using namespace testing;

TEST(FolderCopyTest, CopiesTheWholeTreeIncludingHiddenFiles) {
  TempDir dir;
  write_text(dir / "src" / "a.txt", "a");
  write_text(dir / "src" / ".hidden", "h");
  write_text(dir / "src" / "sub" / "deeper" / "b.txt", "b");
  fs::create_directories(dir / "src" / "empty");
  // Dot-files and empty folders must both reach the target, so the copy cannot skip either.
  ASSERT_FALSE(copy_directory_recursive(dir / "src", dir / "dst"));
  EXPECT_EQ(read_text(dir / "dst" / "a.txt"), "a");
  EXPECT_EQ(read_text(dir / "dst" / ".hidden"), "h");
  EXPECT_EQ(read_text(dir / "dst" / "sub" / "deeper" / "b.txt"), "b");
  EXPECT_TRUE(fs::is_directory(dir / "dst" / "empty"));
}

// The copy merges: files with the same name are replaced, and files only in the target are kept.
TEST(FolderCopyTest, OverwritesSameNamesAndLeavesOtherFilesOfTheTarget) {
  TempDir dir;
  write_text(dir / "src" / "same.txt", "new");
  write_text(dir / "dst" / "same.txt", "old");
  write_text(dir / "dst" / "other.txt", "other");
  ASSERT_FALSE(copy_directory_recursive(dir / "src", dir / "dst"));
  EXPECT_EQ(read_text(dir / "dst" / "same.txt"), "new");
  EXPECT_EQ(read_text(dir / "dst" / "other.txt"), "other");
}

TEST(FolderCopyTest, EmptySourceGivesEmptyTargetWithParents) {
  TempDir dir;
  fs::create_directories(dir / "src");
  ASSERT_FALSE(copy_directory_recursive(dir / "src", dir / "a" / "b" / "dst"));
  EXPECT_TRUE(fs::is_empty(dir / "a" / "b" / "dst"));
}

// The target folder exists after the call even though the source was missing. The text is the
// system message followed by the numeric code in parentheses.
TEST(FolderCopyTest, MissingSourceFailsAfterCreatingTheTarget) {
  TempDir dir;
  const auto error = copy_directory_recursive(dir / "nope", dir / "dst");
  ASSERT_TRUE(error);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(fs::is_directory(dir / "dst"));
  EXPECT_EQ(os_error_text(error), "No such file or directory (os error 2)");
}

// Each link is recreated with the same stored target, whether relative, absolute, pointing to a
// folder, or dangling. What the link points to is never copied.
TEST(FolderCopyTest, SymbolicLinksAreCopiedAsLinksAndNeverFollowed) {
  TempDir dir;
  write_text(dir / "outside" / "secret.txt", "s");
  write_text(dir / "src" / "real.txt", "r");
  fs::create_symlink("real.txt", dir / "src" / "link.txt");
  fs::create_symlink(dir / "outside" / "secret.txt", dir / "src" / "secret-link");
  fs::create_directory_symlink(dir / "outside", dir / "src" / "folder-link");
  fs::create_symlink(dir / "nowhere", dir / "src" / "dangling");
  ASSERT_FALSE(copy_directory_recursive(dir / "src", dir / "dst"));
  for (const char* link : {"link.txt", "secret-link", "folder-link", "dangling"}) {
    EXPECT_TRUE(fs::is_symlink(dir / "dst" / link)) << link;
    EXPECT_EQ(fs::read_symlink(dir / "dst" / link), fs::read_symlink(dir / "src" / link)) << link;
  }
  EXPECT_EQ(read_text(dir / "dst" / "real.txt"), "r");

  // A link already at the target is replaced, not written through.
  write_text(dir / "src2" / "secret-link", "plain");
  // src2 holds a plain file named like an existing link in dst. The link is replaced by the file,
  // and outside/secret.txt keeps "s".
  ASSERT_FALSE(copy_directory_recursive(dir / "src2", dir / "dst"));
  EXPECT_EQ(read_text(dir / "outside" / "secret.txt"), "s");
  EXPECT_EQ(read_text(dir / "dst" / "secret-link"), "plain");
}

TEST(FolderCopyTest, CopyFileReplacesAndReportsErrors) {
  TempDir dir;
  write_text(dir / "a", "1");
  write_text(dir / "b", "2");
  // The ufo:: qualifier is needed because the fs::path arguments would otherwise let
  // argument-dependent lookup also find std::filesystem::copy_file. Here an existing target is
  // overwritten.
  EXPECT_FALSE(ufo::copy_file(dir / "a", dir / "b"));
  EXPECT_EQ(read_text(dir / "b"), "1");
  EXPECT_EQ(ufo::copy_file(dir / "missing", dir / "c"), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace zarvel::ufo
