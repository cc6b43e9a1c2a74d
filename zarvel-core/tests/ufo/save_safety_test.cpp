// What a save must never do to the folder it replaces: drop what it did not write, undo another
// program's change, widen a file's permissions, or fail without saying why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>
#include <sys/mount.h>

#include <csignal>
#include <functional>
#include <thread>

#include "file_hash.hpp"
#include "folder_identity.hpp"
#include "folder_seen.hpp"
#include "steady_time.hpp"
#include "staged_write.hpp"
#include "test_support.hpp"
#include "tree_stamps.hpp"
#include "work_folders.hpp"
#include "zarvel/ufo/folder_copy.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::ufo {
namespace {

using namespace testing;

fs::path copy_fixture(const TempDir& dir, const char* name) {
  const auto ufo = dir / name;
  EXPECT_FALSE(copy_directory_recursive(kFixtures / name, ufo));
  return ufo;
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777U;
}

// Runs `work` in a child process and answers what it answered: limits and identities set there
// leave the test process as it was. As the superuser the child first becomes an ordinary user
// (who must own what it works on), so that permissions apply to it.
std::string in_child(const std::function<std::string()>& work, bool unprivileged = false) {
  wait_for_pending_removals();  // no thread of the library holds a lock the child would need
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    constexpr uid_t kNobody = 65534;
    if (unprivileged && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    const auto answer = work();
    const auto written = ::write(pipe_ends[1], answer.data(), answer.size());
    ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return answer;
}

void give_to_nobody(const fs::path& root) {
  if (::geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::lchown(root.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
}

std::int64_t modified_ns(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Waits until the file system's clock, which stamps in ticks, has moved past `path`'s stamp, so
// that a change made now gives it a new one. `scratch`: a folder to probe the clock in.
void wait_for_clock_past(const fs::path& path, const fs::path& scratch) {
  const auto stamped = modified_ns(path);
  const auto probe = scratch / "clock-probe";
  while (true) {
    write_text(probe, "");
    const auto now = modified_ns(probe);
    fs::remove(probe);
    if (now > stamped) return;
    std::this_thread::yield();
  }
}

std::string glif_with_width(const std::string& name, int width) {
  return glif(name, "\t<advance width=\"" + std::to_string(width) + "\"/>\n");
}

std::string save_answer(const Font& font, const fs::path& target) {
  const auto saved = save_ufo(font, target);
  wait_for_pending_removals();
  return saved ? std::string("saved") : saved.error();
}

// Format 2 has no layers but the default one, yet AFDKO's tools keep processed glyphs in a layer
// folder that a layercontents.plist of their own lists; the images store may hold a version
// control system's folder. Neither is the writer's, so both stay.
TEST(SaveSafetyTest, FoldersTheReaderLeftAloneSurviveAnInPlaceSave) {
  TempDir dir;
  const auto ufo = copy_fixture(dir, "Old2.ufo");
  // A format 2 font has no layers, but AFDKO's tools list their processed glyphs beside the
  // default layer all the same.
  write_text(ufo / "layercontents.plist",
             plist("<array><array><string>public.default</string><string>glyphs</string></array>"
                   "<array><string>com.adobe.type.processedglyphs</string>"
                   "<string>glyphs.com.adobe.type.processedglyphs</string></array>"
                   "<array><string>com.example.broken</string><string>glyphs.com.example.broken</string></array>"
                   "</array>"));
  const auto processed = ufo / "glyphs.com.adobe.type.processedglyphs";
  write_text(processed / "contents.plist", plist("<dict><key>O</key><string>O_.glif</string></dict>"));
  write_text(processed / "O_.glif", glif("O"));
  const auto broken = ufo / "glyphs.com.example.broken";
  write_text(broken / "contents.plist", "not a property list");
  write_text(ufo / "images" / ".svn" / "entries", "12\n");
  auto font = load(ufo);
  ASSERT_EQ(font.layers.size(), 2U) << "format 2: the listed layers that can be read";
  EXPECT_EQ(font.layers[1].name, "com.adobe.type.processedglyphs");
  EXPECT_TRUE(font.images.empty()) << "folders inside the images store are no images";

  ASSERT_EQ(save_answer(font, ufo), "saved");
  EXPECT_EQ(read_text(broken / "contents.plist"), "not a property list") << "what could not be read is kept";
  EXPECT_EQ(read_text(ufo / "images" / ".svn" / "entries"), "12\n");
  auto saved = load(ufo);
  ASSERT_EQ(saved.layers.size(), 2U) << "the kept layer is listed in the format 3 font";
  EXPECT_EQ(saved.layers[1].name, "com.adobe.type.processedglyphs");
  EXPECT_EQ(saved.layers[1].directory, "glyphs.com.adobe.type.processedglyphs");
  EXPECT_EQ(saved.layers[1].glyphs, font.layers[1].glyphs);

  // A format 3 font lists its layers itself: one the font no longer has goes.
  Layer extra;
  extra.name = "extra";
  saved.layers.push_back(std::move(extra));
  ASSERT_EQ(save_answer(saved, ufo), "saved");
  saved = load(ufo);
  ASSERT_EQ(saved.layers.size(), 3U);
  const auto extra_folder = ufo / saved.layers[2].directory;
  ASSERT_TRUE(fs::exists(extra_folder));
  saved.layers.pop_back();
  ASSERT_EQ(save_answer(saved, ufo), "saved");
  EXPECT_FALSE(fs::exists(extra_folder));
  EXPECT_TRUE(fs::exists(processed / "O_.glif"));
  EXPECT_TRUE(fs::exists(broken / "contents.plist")) << "still carried over";
}

TEST(SaveSafetyTest, AGlyphFileAnotherProgramChangedAfterTheReadIsNotWrittenBack) {
  TempDir dir;
  const auto ufo = copy_fixture(dir, "Rich.ufo");
  ASSERT_EQ(save_answer(load(ufo), ufo), "saved");  // the writer's own form, so files are linked
  auto font = load(ufo);
  font.features = "# edited\n";
  // Another program replaces one glyph file (a new file renamed over it), as editors do.
  const auto changed = glif("A", "\t<advance width=\"999\"/>\n");
  write_text(dir / "A_.glif.new", changed);
  fs::rename(dir / "A_.glif.new", ufo / "glyphs" / "A_.glif");

  EXPECT_EQ(save_answer(font, ufo),
            "'glyphs/A_.glif' in '" + ufo.string() +
                "' was changed by another program while the font was being saved; the font folder was left as it was");
  EXPECT_EQ(read_text(ufo / "glyphs" / "A_.glif"), changed);
  EXPECT_NE(read_text(ufo / "features.fea"), "# edited\n");

  // Read again, the font holds the change, and saves.
  font = load(ufo);
  font.features = "# edited\n";
  ASSERT_EQ(save_answer(font, ufo), "saved");
  EXPECT_EQ(read_text(ufo / "glyphs" / "A_.glif"), changed);
}

// A file system without birth times (ramfs here; many network file systems) still tells a folder
// by its device and inode, so the checks of the files read from it are made all the same.
TEST(SaveSafetyTest, WithoutBirthTimesAChangedGlyphFileIsStillNotWrittenBack) {
  TempDir dir;
  const auto mount_point = dir / "ramfs";
  fs::create_directory(mount_point);
  const auto outcome = in_child([&]() -> std::string {
    // A mount of the child's own, gone with it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", mount_point.c_str(), "ramfs", 0, nullptr) != 0) {
      return "no mount";
    }
    const auto ufo = mount_point / "Rich.ufo";
    if (copy_directory_recursive(kFixtures / "Rich.ufo", ufo)) return "copy failed";
    if (detail::identify_folder(ufo).born_ns != 0) return "birth time known";
    std::string answers;
    const auto changes = {
        +[](const fs::path& glif) { write_text(glif, glif_with_width("A", 999)); },  // in place
        +[](const fs::path& glif) {
          write_text(glif.parent_path().parent_path() / "new.glif", glif_with_width("A", 998));
          fs::rename(glif.parent_path().parent_path() / "new.glif", glif);
        },
    };
    for (const auto change : changes) {
      auto font = load(ufo);
      font.features = "# edited\n";
      change(ufo / "glyphs" / "A_.glif");
      answers += save_answer(font, ufo) + "\n";
    }
    auto font = load(ufo);
    font.features = "# edited\n";
    answers += save_answer(font, ufo) + "\n";
    answers += read_text(ufo / "features.fea");
    return answers;
  });
  if (outcome == "no mount") GTEST_SKIP() << "cannot mount a ramfs here";
  const auto refused = "'glyphs/A_.glif' in '" + (mount_point / "Rich.ufo").string() +
                       "' was changed by another program while the font was being saved; the font folder was left as it was\n";
  EXPECT_EQ(outcome, refused + refused + "saved\n# edited\n");
}

TEST(SaveSafetyTest, AFolderIsKnownByItsBirthTimeWhereTheFileSystemKeepsOne) {
  using detail::FolderIdentity;
  struct Case {
    FolderIdentity read, now;
    bool same;
  };
  const Case cases[] = {
      {{1, 2, 30}, {1, 2, 30}, true},
      {{1, 2, 30}, {1, 2, 31}, false},  // removed, and another folder given its inode number
      {{1, 2, 0}, {1, 2, 0}, true},     // no birth times: device and inode decide
      {{1, 2, 30}, {1, 2, 0}, true},
      {{1, 2, 0}, {1, 3, 0}, false},
      {{1, 2, 0}, {4, 2, 0}, false},
      {{0, 0, 0}, {0, 0, 0}, false},    // none read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::same_folder(c.read, c.now), c.same) << c.read.inode << " " << c.read.born_ns << " / "
                                                             << c.now.inode << " " << c.now.born_ns;
  }
}

// A write within the tick of the file system's clock that stamped the read can leave a file's
// stamp as it was (restoring the modification time stands in for that here): where the clock
// cannot rule that out, the bytes decide.
TEST(SaveSafetyTest, AFileWhoseStampMayHideAWriteIsComparedByItsBytes) {
  TempDir dir;
  const auto file = dir / "fontinfo.plist";
  struct Case {
    const char* written;
    bool settled;  // the file's last change lay more than a tick before the read
    bool unchanged;
  };
  const Case cases[] = {
      {"bbbb", false, false},
      {"aaaa", false, true},
      {"bbbb", true, true},  // what the stamp alone tells
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.written) + (c.settled ? ", settled" : ""));
    write_text(file, "aaaa");
    FileSeen seen;
    seen.read_from_ns = detail::steady_now_ns();
    const auto bytes = io::read_file(file, io::kMaxFileBytes, io::Links::Refuse, &seen.stamp);
    ASSERT_TRUE(bytes);
    const auto hash = detail::hash_bytes(*bytes);
    seen.hash_low = hash.low;
    seen.hash_high = hash.high;

    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    write_text(file, c.written);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const detail::FolderClock clock{seen.stamp.changed_ns + (c.settled ? 1000 : 0), seen.read_from_ns, c.settled ? 1 : 50};
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(detail::still_as_read(folder, "fontinfo.plist", seen, clock, false), c.unchanged);
    EXPECT_FALSE(detail::still_as_read(folder, "fontinfo.plist", seen, clock, true)) << "the change time tells";
    ::close(folder);
  }
}

TEST(SaveSafetyTest, StampsShowEveryChangeButTheLinksASaveAdds) {
  TempDir dir;
  const auto root = dir / "Font.ufo";
  for (const char* name : {"glyphs/a.glif", "glyphs/b.glif", "glyphs/c.glif", "notes.txt", "gone.txt"}) {
    write_text(root / name, name);
  }
  const detail::UnstampedNames glyph_files = {{"glyphs", {"a.glif", "b.glif"}}};
  const auto before = detail::TreeStamps::take(root);
  const auto before_but_glyphs = detail::TreeStamps::take(root, &glyph_files);
  ASSERT_TRUE(before && before_but_glyphs);
  EXPECT_TRUE(before->changes_since(*before).empty());
  wait_for_clock_past(root / "glyphs", dir.path());

  fs::create_hard_link(root / "glyphs" / "a.glif", dir / "linked.glif");  // what a save does: no change
  write_text(dir / "b.new", "replaced");
  fs::rename(dir / "b.new", root / "glyphs" / "b.glif");
  {
    std::ofstream append(root / "glyphs" / "c.glif", std::ios::app);  // written in place
    append << "more";
  }
  fs::remove(root / "gone.txt");
  write_text(root / "new" / "file.txt", "x");
  fs::permissions(root / "notes.txt", fs::perms::owner_read);

  const auto after = detail::TreeStamps::take(root);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->changes_since(*before), (std::vector<std::string>{"glyphs", "glyphs/b.glif", "glyphs/c.glif", "gone.txt",
                                                                     "new", "new/file.txt", "notes.txt"}));
  // Glyph files left out still show as their folder's change when replaced.
  const auto after_but_glyphs = detail::TreeStamps::take(root, &glyph_files);
  ASSERT_TRUE(after_but_glyphs);
  EXPECT_EQ(after_but_glyphs->changes_since(*before_but_glyphs),
            (std::vector<std::string>{"glyphs", "glyphs/c.glif", "gone.txt", "new", "new/file.txt", "notes.txt"}));
}

TEST(SaveSafetyTest, ModesOfFilesAndFoldersAreKeptNeverWidened) {
  TempDir dir;
  const auto ufo = copy_fixture(dir, "Rich.ufo");
  struct Kept {
    const char* path;
    unsigned mode;
  };
  const Kept cases[] = {
      {"fontinfo.plist", 0600},               // written again by the writer
      {"glyphs/B_.glif", 0600},               // a glyph the save changes
      {"glyphs/a.glif", 0640},                // an unchanged glyph
      {"data/com.example.tool/state.json", 0600},  // a store file
      {"data", 0700},                         // a store folder
      {"glyphs", 0750},                       // a layer folder
      {"features/extra.fea", 0600},           // carried over
      {"features", 0700},                     // a carried folder
      {"lib.plist", 0664},                    // wider than the umask gives
  };
  write_text(ufo / "data" / "com.example.tool" / "state.json", "{}");
  for (const auto& c : cases) fs::permissions(ufo / c.path, static_cast<fs::perms>(c.mode));
  auto font = load(ufo);
  font.layers[font.default_layer].glyphs.at("B").width += 1;
  ASSERT_EQ(save_answer(font, ufo), "saved");
  for (const auto& c : cases) EXPECT_EQ(mode_of(ufo / c.path), c.mode) << c.path;
  EXPECT_EQ(mode_of(ufo / "glyphs" / "A_.glif"), detail::created_mode(0666)) << "others as created";
}

// The folder a save fills is its owner's alone until it is complete (the font may be closed to
// others); then it takes the mode of the font folder it replaces, or that of a new folder.
TEST(SaveSafetyTest, TheFolderBeingFilledIsClosedToOthersAndTheFontFolderKeepsItsMode) {
  TempDir dir;
  std::error_code ec;
  const auto work = detail::create_work_folder(dir / "Font.ufo", ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(mode_of(work), 0700U);
  detail::remove_work_folder(work);

  for (const unsigned mode : {0700U, 0750U, 0755U}) {
    const auto ufo = dir / ("Font" + std::to_string(mode) + ".ufo");
    ASSERT_FALSE(copy_directory_recursive(kFixtures / "Old1.ufo", ufo));
    fs::permissions(ufo, static_cast<fs::perms>(mode));
    ASSERT_EQ(save_answer(load(ufo), ufo), "saved");
    EXPECT_EQ(mode_of(ufo), mode);
  }
  ASSERT_EQ(save_answer(load(kFixtures / "Old1.ufo"), dir / "New.ufo"), "saved");
  EXPECT_EQ(mode_of(dir / "New.ufo"), detail::created_mode(0777));
}

// A folder under a name where the writer puts a file (or a file where it puts a folder) is not
// the font's: the save refuses rather than lose it, and names it.
TEST(SaveSafetyTest, AnEntryOfTheOtherKindUnderTheWritersNameIsNotReplaced) {
  struct Clash {
    const char* entry;
    bool is_folder;
    const char* features;  // the font's feature text: empty writes no feature file
  };
  const Clash cases[] = {
      {"features.fea", true, "languagesystem DFLT dflt;\n"},
      {"features.fea", true, ""},
      {"fontinfo.plist", true, ""},
      {"glyphs/layerinfo.plist", true, ""},
      {"data", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (*c.features ? " with a feature text" : ""));
    TempDir dir;
    const auto ufo = dir / "Font.ufo";
    write_minimal_ufo(ufo, {"a"});
    auto font = load(ufo);
    font.features = c.features;
    const auto kept = c.is_folder ? ufo / c.entry / "inside.txt" : ufo / c.entry;
    write_text(kept, "not the font's");
    EXPECT_EQ(save_answer(font, ufo), "'" + std::string(c.entry) + "' in '" + ufo.string() + "' is a " +
                                          (c.is_folder ? "folder, but the font keeps a file" : "file, but the font keeps a folder") +
                                          " under that name; saving would replace it, so the font folder was left as it was");
    EXPECT_EQ(read_text(kept), "not the font's");
  }
}

TEST(SaveSafetyTest, AReadOnlyFolderInsideIsKeptAndTheFolderItReplacedStillGoes) {
  TempDir dir;
  const auto ufo = copy_fixture(dir, "Rich.ufo");
  fs::permissions(ufo / "features", static_cast<fs::perms>(0555));
  give_to_nobody(dir.path());
  // As its owner, not the superuser, whom no mode stops.
  const auto answer = in_child(
      [&] {
        for (int i = 0; i < 2; ++i) {
          if (auto saved = save_answer(load(ufo), ufo); saved != "saved") return saved;
        }
        return std::string("saved");
      },
      true);
  EXPECT_EQ(answer, "saved");
  EXPECT_EQ(mode_of(ufo / "features"), 0555U);
  EXPECT_EQ(read_text(ufo / "features" / "extra.fea"), "languagesystem DFLT dflt;\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Rich.ufo"}) << "no replaced folder left behind";
}

TEST(SaveSafetyTest, AFolderMadeReadOnlyIsNotReplaced) {
  TempDir dir;
  const auto ufo = copy_fixture(dir, "Old1.ufo");
  auto font = load(ufo);
  font.set_family_name("Changed");
  fs::permissions(ufo, static_cast<fs::perms>(0555));
  EXPECT_EQ(save_answer(font, ufo),
            "no permission to save over the font folder '" + ufo.string() + "': Permission denied (os error 13)");
  EXPECT_EQ(load(ufo).family_name(), load(kFixtures / "Old1.ufo").family_name());
  EXPECT_EQ(mode_of(ufo), 0555U);

  fs::permissions(ufo, static_cast<fs::perms>(0755));
  ASSERT_EQ(save_answer(font, ufo), "saved");
  EXPECT_EQ(load(ufo).family_name(), "Changed");
}

TEST(SaveSafetyTest, FailuresSayWhatFailedAndWhy) {
  {
    // An extra file nobody may read is no failure to create the font's folder.
    TempDir dir;
    const auto ufo = copy_fixture(dir, "Old1.ufo");
    write_text(ufo / "private.txt", "secret");
    fs::permissions(ufo / "private.txt", fs::perms::none);
    give_to_nobody(dir.path());
    const auto answer = in_child([&] { return save_answer(load(ufo), ufo); }, true);
    EXPECT_EQ(answer, "failed to carry over 'private.txt' from the font folder: Permission denied (os error 13)");
  }
  {
    // A parent folder nobody may write to.
    TempDir dir;
    const auto ufo = copy_fixture(dir, "Old1.ufo");
    fs::permissions(dir.path(), static_cast<fs::perms>(0555));
    give_to_nobody(dir.path());
    const auto answer = in_child([&] { return save_answer(load(ufo), ufo); }, true);
    EXPECT_EQ(answer, "failed to create target font directory '" + ufo.string() + "': Permission denied (os error 13)");
  }
  {
    // A disk that takes no more: the file size limit stands in for a full one.
    TempDir dir;
    auto font = load(kFixtures / "Old1.ufo");
    font.images["big.png"] = std::vector<std::uint8_t>(1 << 20, 7);
    const auto answer = in_child([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{512 << 10, 512 << 10};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      return save_answer(font, dir / "Out.ufo");
    });
    EXPECT_EQ(answer, "failed to write image file 'images/big.png': File too large (os error 27)");
    EXPECT_FALSE(fs::exists(dir / "Out.ufo"));
  }
}

}  // namespace
}  // namespace zarvel::ufo
