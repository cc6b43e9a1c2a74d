// The staged swap of a save: the target is never missing, a killed save's leftovers are
// swept by the next save, and failures inside the parallel workers reach the caller.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <new>
#include <string>
#include <thread>
#include <vector>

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

// Runs the fallback of file systems without the exchanging rename while alive.
class WithoutExchange {
 public:
  WithoutExchange() { detail::swap_test_seam().refuse_exchange = true; }
  ~WithoutExchange() { detail::swap_test_seam().refuse_exchange = false; }
  WithoutExchange(const WithoutExchange&) = delete;
  WithoutExchange& operator=(const WithoutExchange&) = delete;
};

TEST(WorkFolderTest, TheTwoMoveFallbackSwapsAndRenamesTheOldFolderForItsRemoval) {
  TempDir dir;
  write_text(dir / "new" / "file", "new");
  write_text(dir / "target" / "file", "old");
  fs::path old_at;
  {
    const WithoutExchange fallback;
    ASSERT_EQ(detail::swap_folders(dir / "new", dir / "target", dir / "aside", old_at), detail::Swap::Exchanged);
  }
  EXPECT_EQ(old_at, dir / "new") << "the old folder leaves the name that marks the font moved aside";
  EXPECT_FALSE(fs::exists(dir / "aside"));
  EXPECT_EQ(read_text(dir / "target" / "file"), "new");
  EXPECT_EQ(read_text(dir / "new" / "file"), "old");

  write_text(dir / "newer" / "file", "newer");
  ASSERT_EQ(detail::swap_folders(dir / "newer", dir / "target", dir / "aside2", old_at), detail::Swap::Exchanged);
  EXPECT_EQ(old_at, dir / "newer") << "the exchange leaves the old folder where the new one was";
  EXPECT_EQ(read_text(dir / "target" / "file"), "newer");
  EXPECT_EQ(read_text(dir / "newer" / "file"), "new");

  // The name for the moved-aside font taken: nothing changes.
  write_text(dir / "aside3" / "x", "in the way");
  write_text(dir / "newest" / "file", "newest");
  const WithoutExchange fallback;
  EXPECT_EQ(detail::swap_folders(dir / "newest", dir / "target", dir / "aside3", old_at), detail::Swap::Failed);
  EXPECT_EQ(read_text(dir / "target" / "file"), "newer");
  EXPECT_EQ(read_text(dir / "newest" / "file"), "newest");
}

// The work folders beside a font, by name.
std::vector<std::string> work_folders_beside(const fs::path& ufo) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ufo.parent_path())) {
    const auto name = entry.path().filename().string();
    if (name.starts_with(".zarvel-")) names.push_back(name);
  }
  return names;
}

detail::SwapStep kill_at = detail::SwapStep::Ready;

// Saves `font` in a child process that is killed with SIGKILL at `step` of the swap.
void save_killed_at(const Font& font, const fs::path& ufo, detail::SwapStep step, bool exchange) {
  wait_for_pending_removals();  // no removal thread may hold a lock across fork()
  const pid_t child = ::fork();
  if (child == 0) {
    kill_at = step;
    detail::swap_test_seam() = {!exchange, [](detail::SwapStep reached) {
                                  if (reached == kill_at) ::raise(SIGKILL);
                                }};
    (void)save_ufo(font, ufo);
    ::_exit(3);  // the step never came
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

Font font_with_features(const fs::path& ufo, const std::string& features) {
  auto font = load(ufo);
  font.features = features;
  return font;
}

// A save killed at any step leaves a complete font for the next open or save of its path: the one
// before the save or the one it wrote. Where the kill came while the folder was moved aside (the
// fallback of file systems without the exchanging rename), the font's path is empty until then,
// and no sweep may take the only copies.
TEST(WorkFolderTest, ASaveKilledAtAnyStepLeavesAWholeFontForTheNextOpenOrSave) {
  using Step = detail::SwapStep;
  struct Case {
    bool exchange;
    Step step;
    const char* found;  // the feature text the next open finds
  };
  const Case cases[] = {
      {true, Step::Ready, "old"},           {true, Step::NewInPlace, "new"},
      {false, Step::Ready, "old"},          {false, Step::OldMovedAside, "old"},
      {false, Step::NewInPlace, "new"},     {false, Step::OldRenamed, "new"},
  };
  for (const auto& c : cases) {
    for (const bool next_is_open : {true, false}) {
      SCOPED_TRACE(std::string(c.exchange ? "exchange" : "two moves") + ", step " +
                   std::to_string(static_cast<int>(c.step)) + (next_is_open ? ", then open" : ", then save"));
      TempDir dir;
      const auto ufo = dir / "Font.ufo";
      write_minimal_ufo(ufo, {"a"});
      write_text(ufo / "features.fea", "old");
      save_killed_at(font_with_features(ufo, "new"), ufo, c.step, c.exchange);
      if (c.step == Step::OldMovedAside) {
        ASSERT_FALSE(fs::exists(ufo)) << "the kill came while the font's path was empty";
      }
      if (next_is_open) {
        EXPECT_EQ(load(ufo).features, c.found);
        ASSERT_TRUE(save_ufo(font_with_features(ufo, "third"), ufo));
        wait_for_pending_removals();
        EXPECT_EQ(load(ufo).features, "third");
      } else {
        // Another font saved to this path, as Save As does, without loading from it first.
        const auto other = font_with_features(kFixtures / "Old1.ufo", "other");
        auto saved = save_ufo(other, ufo);
        if (c.step == Step::OldMovedAside) {
          ASSERT_FALSE(saved);
          EXPECT_EQ(saved.error(), "the font folder '" + ufo.string() +
                                       "' was missing after an interrupted save and has been put back from the copy "
                                       "it left; nothing was saved over it");
          EXPECT_EQ(load(ufo).features, c.found);
          saved = save_ufo(other, ufo);
        }
        ASSERT_TRUE(saved) << saved.error();
        wait_for_pending_removals();
        EXPECT_EQ(load(ufo).features, "other");
      }
      EXPECT_EQ(work_folders_beside(ufo), std::vector<std::string>{}) << "the next save sweeps what is left";
    }
  }
}

// With nothing at the font's path, only a font that an ended save moved aside is put back, and no
// work folder is swept: any may be the only copy left.
TEST(WorkFolderTest, OnlyAFontAnEndedSaveMovedAsideIsPutBackAndNothingIsSweptMeanwhile) {
  TempDir dir;
  const auto ufo = dir / "Font.ufo";
  wait_for_pending_removals();
  const auto ended = ended_process_id();
  const std::vector<std::string> never_restored = {work_name_of(ufo, 1) + "-aside", work_name_of(ufo, ended),
                                                   ".Font.ufo.replaced-7", work_name_of(dir / "Other.ufo", ended) + "-aside"};
  for (const auto& name : never_restored) {
    write_minimal_ufo(dir / name, {"a"});
    write_text(dir / name / "features.fea", name);
  }
  detail::sweep_stale_work_folders(ufo);
  wait_for_pending_removals();
  EXPECT_EQ(load_ufo(ufo).error().display(), "UFO error: cannot access UFO package");
  for (const auto& name : never_restored) EXPECT_EQ(read_text(dir / name / "features.fea"), name) << name;

  const auto aside = work_name_of(ufo, ended_process_id()) + "-aside";
  fs::rename(dir / never_restored[1], dir / aside);
  EXPECT_EQ(load(ufo).features, never_restored[1]);
  EXPECT_FALSE(fs::exists(dir / aside));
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
