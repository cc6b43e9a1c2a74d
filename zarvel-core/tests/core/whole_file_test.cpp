// The one whole-file reader: regular files only, links never followed, pipes never waited on,
// limits checked before anything is allocated, and the system's own error kept for messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "zarvel/io/whole_file.hpp"

namespace zarvel::io {
namespace {

namespace fs = std::filesystem;

// Each test works in its own folder under the temp directory, named with two random numbers so
// runs do not collide. TearDown passes an error_code so a failed cleanup does not throw.
class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("zarvel-io-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(WholeFile, WritesAndReadsBackEveryByte) {
  // The explicit length keeps the NUL inside the string. With the CR LF pair and the non-UTF-8
  // byte, it shows that neither reader alters bytes.
  const std::string bytes("a\0b\r\n\xFF", 6);
  // write_file answers an error code that converts to false on success.
  ASSERT_FALSE(write_file(dir_ / "file", bytes));
  const auto text = read_file(dir_ / "file");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, bytes);
  const auto raw = read_file_bytes(dir_ / "file");
  ASSERT_TRUE(raw);
  EXPECT_EQ(std::string(raw->begin(), raw->end()), bytes);
  // Writing again replaces the content instead of appending to it.
  ASSERT_FALSE(write_file(dir_ / "file", "x"));
  EXPECT_EQ(*read_file(dir_ / "file"), "x");
  ASSERT_FALSE(write_file(dir_ / "empty", ""));
  EXPECT_EQ(*read_file(dir_ / "empty"), "");
}

TEST_F(WholeFile, RefusesWhatIsNotARegularFileWithinTheLimit) {
  ASSERT_FALSE(write_file(dir_ / "ten", "0123456789"));
  fs::create_symlink(dir_ / "ten", dir_ / "link");
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::uintmax_t limit;
    ReadProblem problem;
    std::errc cause;
  };
  // Each case pairs a path with the problem and the system error the read must report. "ten/below"
  // treats a regular file as a folder. A limit of 9 refuses the 10-byte file.
  const Case cases[] = {
      {"missing", kMaxFileBytes, ReadProblem::Missing, std::errc::no_such_file_or_directory},
      {"ten/below", kMaxFileBytes, ReadProblem::Missing, std::errc::not_a_directory},
      {"link", kMaxFileBytes, ReadProblem::Link, std::errc::too_many_symbolic_link_levels},
      {"folder", kMaxFileBytes, ReadProblem::Folder, std::errc::is_a_directory},
      {"pipe", kMaxFileBytes, ReadProblem::NotRegular, std::errc::invalid_argument},
      {"ten", 9, ReadProblem::TooLarge, std::errc::file_too_large},
  };
  for (const auto& c : cases) {
    const auto bytes = read_file_bytes(dir_ / c.name, c.limit);
    ASSERT_FALSE(bytes) << c.name;
    EXPECT_EQ(bytes.error().problem, c.problem) << c.name;
    EXPECT_EQ(bytes.error().cause.value(), static_cast<int>(c.cause)) << c.name;
  }
  // A limit equal to the file's size is accepted, so the limit is inclusive.
  EXPECT_EQ(*read_file(dir_ / "ten", 10), "0123456789");
}

TEST_F(WholeFile, FollowsALinkOnlyWhenAsked) {
  ASSERT_FALSE(write_file(dir_ / "real", "font"));
  fs::create_symlink(dir_ / "real", dir_ / "link");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "pipe", dir_ / "to-pipe");
  // With Links::Follow the target's bytes are read, and a dangling link reports Missing rather
  // than Link.
  const auto followed = read_file_bytes(dir_ / "link", kMaxFileBytes, Links::Follow);
  ASSERT_TRUE(followed);
  EXPECT_EQ(std::string(followed->begin(), followed->end()), "font");
  const auto dangling = read_file_bytes(dir_ / "dangling", kMaxFileBytes, Links::Follow);
  ASSERT_FALSE(dangling);
  EXPECT_EQ(dangling.error().problem, ReadProblem::Missing);
  // Followed or not, what the link names must still be a regular file.
  const auto pipe = read_file_bytes(dir_ / "to-pipe", kMaxFileBytes, Links::Follow);
  ASSERT_FALSE(pipe);
  EXPECT_EQ(pipe.error().problem, ReadProblem::NotRegular);
}

TEST_F(WholeFile, WriteAnswersTheSystemsError) {
  // The returned code holds the raw errno value, so it compares directly with ENOENT and EISDIR.
  EXPECT_EQ(write_file(dir_ / "no-such-folder" / "file", "x").value(), ENOENT);
  fs::create_directory(dir_ / "folder");
  EXPECT_EQ(write_file(dir_ / "folder", "x").value(), EISDIR);
}

TEST_F(WholeFile, LinksOnlyToASingleNamedFileWithTheSameBytes) {
  // Each pass uses its own folder so links made in one pass cannot affect the other.
  for (const bool flush_data : {false, true}) {
    SCOPED_TRACE(flush_data ? "flushing the data first" : "as it is");
    const auto folder = dir_ / (flush_data ? "flushed" : "plain");
    fs::create_directory(folder);
    ASSERT_FALSE(write_file(folder / "old", "glyph"));
    // The given bytes differ from the file's, so nothing is created under the new name.
    EXPECT_FALSE(link_if_same(folder / "old", folder / "differs", "other", flush_data));
    EXPECT_FALSE(fs::exists(folder / "differs"));
    ASSERT_TRUE(link_if_same(folder / "old", folder / "same", "glyph", flush_data));
    // A link count of 2 shows "same" is a second name for the file, not a copy.
    EXPECT_EQ(fs::hard_link_count(folder / "same"), 2U);
    // Now "old" has two names, so it is never shared a third time.
    EXPECT_FALSE(link_if_same(folder / "old", folder / "third", "glyph", flush_data));
  }
}

TEST_F(WholeFile, AFileWithTheKnownStampIsLinkedUnread) {
  ASSERT_FALSE(write_file(dir_ / "old", "glyph"));
  FileStamp stamp;
  ASSERT_TRUE(read_file(dir_ / "old", kMaxFileBytes, Links::Refuse, &stamp));
  EXPECT_EQ(stamp.size, 5U);
  auto other = stamp;
  // Bumping changed_ns keeps the size equal but makes a stamp that no longer matches the file.
  ++other.changed_ns;
  // Same size, other bytes: only the stamp tells which are trusted without reading.
  EXPECT_FALSE(link_if_same(dir_ / "old", dir_ / "other stamp", "GLYPH", false, &other));
  EXPECT_FALSE(fs::exists(dir_ / "other stamp"));
  // The matching stamp makes the link even though "GLYPH" differs from the file's bytes, so with a
  // matching stamp the content is not compared.
  EXPECT_TRUE(link_if_same(dir_ / "old", dir_ / "same stamp", "GLYPH", false, &stamp));
  EXPECT_EQ(fs::hard_link_count(dir_ / "old"), 2U);
}

}  // namespace
}  // namespace zarvel::io
