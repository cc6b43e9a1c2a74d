// The staged swap of a save: the target is never missing, a killed save's leftovers are
// swept by the next save, and failures inside the parallel workers reach the caller.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <thread>

#include "durable_swap.hpp"
#include "parallel.hpp"
#include "remove_tree.hpp"
#include "test_support.hpp"
#include "work_folders.hpp"
#include "zarvel/ufo/folder_copy.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::ufo {
namespace {

using namespace testing;

// A process id that no process has any more.
long ended_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// The name a save by process `pid` would give its work folder beside `target`.
std::string work_name_of(const fs::path& target, long pid) {
  const auto own = detail::new_work_folder_name(target);
  detail::release_work_folder_name(own);
  auto name = own.filename().string();
  const auto own_pid = "-" + std::to_string(::getpid()) + "-";
  name.replace(name.find(own_pid), own_pid.size(), "-" + std::to_string(pid) + "-");
  return name;
}

TEST(WorkFolderTest, ASaveSweepsOnlyItsFontsLeftoversOfEndedSaves) {
  TempDir dir;
  const auto ufo = dir / "Font.ufo";
  write_minimal_ufo(ufo, {"a"});
  wait_for_pending_removals();  // no removal thread may hold a lock across fork()
  const auto killed = work_name_of(ufo, ended_process_id());
  const auto running = work_name_of(ufo, 1);  // init never ends
  const std::vector<std::string> swept = {killed, ".Font.ufo.saving-123", ".Font.ufo.replaced-7"};
  const std::vector<std::string> kept = {running, work_name_of(dir / "Other.ufo", ended_process_id()),
                                         ".Other.ufo.saving-1", ".Font.ufo.saving-x", ".Font.ufo.notes"};
  for (const auto& name : swept) write_text(dir / name / "glyphs" / "a.glif", "half written");
  for (const auto& name : kept) write_text(dir / name / "file", "someone else's");

  auto font = load_ufo(ufo);
  ASSERT_TRUE(font) << font.error().display();
  ASSERT_TRUE(save_ufo(*font, ufo));
  wait_for_pending_removals();
  for (const auto& name : swept) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name / "file")) << name;
}

TEST(WorkFolderTest, TheTargetNeverGoesMissingWhileSavesReplaceIt) {
  TempDir dir;
  const auto ufo = dir / "Rich.ufo";
  ASSERT_FALSE(copy_directory_recursive(kFixtures / "Rich.ufo", ufo));
  auto font = load_ufo(ufo);
  ASSERT_TRUE(font) << font.error().display();
  std::atomic<bool> saving{true};
  std::atomic<int> missing{0};
  std::atomic<int> looks{0};
  std::thread reader([&] {
    while (saving.load() || looks.load() == 0) {
      std::error_code ec;
      if (!fs::exists(ufo / "metainfo.plist", ec)) ++missing;
      ++looks;
    }
  });
  for (int i = 0; i < 40; ++i) {
    const auto saved = save_ufo(*font, ufo);
    ASSERT_TRUE(saved) << "save " << i << ": " << saved.error();
  }
  saving = false;
  reader.join();
  EXPECT_EQ(missing.load(), 0) << "of " << looks.load() << " looks";
}

TEST(WorkFolderTest, TheTwoMoveFallbackSwapsAndKeepsTheOldFolderAside) {
  TempDir dir;
  write_text(dir / "new" / "file", "new");
  write_text(dir / "target" / "file", "old");
  fs::path old_at;
  ASSERT_EQ(detail::swap_folders(dir / "new", dir / "target", dir / "spare", old_at, false), detail::Swap::Exchanged);
  EXPECT_EQ(old_at, dir / "spare");
  EXPECT_EQ(read_text(dir / "target" / "file"), "new");
  EXPECT_EQ(read_text(dir / "spare" / "file"), "old");

  write_text(dir / "newer" / "file", "newer");
  ASSERT_EQ(detail::swap_folders(dir / "newer", dir / "target", dir / "spare2", old_at), detail::Swap::Exchanged);
  EXPECT_EQ(old_at, dir / "newer") << "the exchange leaves the old folder where the new one was";
  EXPECT_EQ(read_text(dir / "target" / "file"), "newer");
  EXPECT_EQ(read_text(dir / "newer" / "file"), "new");

  // The spare name taken: nothing changes.
  write_text(dir / "spare3" / "x", "in the way");
  write_text(dir / "newest" / "file", "newest");
  EXPECT_EQ(detail::swap_folders(dir / "newest", dir / "target", dir / "spare3", old_at, false), detail::Swap::Failed);
  EXPECT_EQ(read_text(dir / "target" / "file"), "newer");
  EXPECT_EQ(read_text(dir / "newest" / "file"), "newest");
}

TEST(WorkFolderTest, AFailureInsideTheParallelWorkersReachesTheCaller) {
  std::atomic<int> done{0};
  EXPECT_THROW(detail::parallel_for(5000,
                                    [&](std::size_t i) {
                                      if (i == 1234) throw std::bad_alloc();
                                      ++done;
                                    }),
               std::bad_alloc);
  EXPECT_LT(done.load(), 5000);
}

TEST(WorkFolderTest, RemovingAReplacedFolderNeverFollowsLinks) {
  TempDir dir;
  write_text(dir / "outside" / "keep.txt", "not the font's");
  const auto old = dir / "old";
  write_text(old / "metainfo.plist", "m");
  write_text(old / "glyphs" / "a.glif", "a");
  write_text(old / "data" / "com.example" / "deep" / "state.json", "{}");
  fs::create_directories(old / "empty");
  fs::create_directory_symlink(dir / "outside", old / "linked-folder");
  fs::create_symlink(dir / "outside" / "keep.txt", old / "linked-file");
  fs::create_directory_symlink(dir / "outside", dir / "link-to-outside");

  EXPECT_TRUE(detail::remove_tree(old));
  EXPECT_FALSE(fs::exists(fs::symlink_status(old)));
  EXPECT_TRUE(detail::remove_tree(old)) << "nothing there is already removed";
  EXPECT_TRUE(detail::remove_tree(dir / "link-to-outside")) << "a link itself goes";
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link-to-outside")));
  EXPECT_EQ(read_text(dir / "outside" / "keep.txt"), "not the font's");
}

}  // namespace
}  // namespace zarvel::ufo
