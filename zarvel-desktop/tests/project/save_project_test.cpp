// Save, Save As and Save and Reload on copies of the sample UFO, including failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <thread>

#include "zarvel/commands/commands.hpp"
#include "zarvel/commands/fea_text.hpp"
#include "ufo_fixture.hpp"

namespace zarvel::testing {
namespace {

// Every file below a folder, by relative path, with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
  // Only regular files are collected, so an empty folder that a save creates or leaves behind is
  // not seen, while any changed, added or removed file makes two trees compare unequal.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The key is the path relative to root in the platform's form, so on POSIX a nested file is
    // keyed like "letters/note.txt", as one test below expects.
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = read_file(entry.path());
  }
  return files;
}

// fontTools' own UFO reader accepts the folder and finds the feature text.
bool fonttools_reads(const fs::path& ufo, const std::string& fea_text) {
  // Without that interpreter the check passes, so the tests run on machines without Python; where
  // it exists, fontTools must also be importable or the script exits nonzero.
  if (!fs::exists("/usr/bin/python3")) return true;
  // The expected text goes in the UFO's parent folder rather than inside it, so the UFO folder
  // itself gains no file.
  const fs::path expected = ufo.parent_path() / "expected.fea";
  write_file(expected, fea_text);
  // The script opens the folder with validation on, reads fontinfo into a throwaway empty object,
  // and exits 0 only when readFeatures() equals the expected file exactly, 3 when it differs; an
  // uncaught exception also gives a nonzero exit, so std::system returns nonzero for every
  // failure.
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from fontTools.ufoLib import UFOReader; "
      "r = UFOReader(sys.argv[1], validate=True); r.readInfo(type('I', (), {})()); "
      "sys.exit(0 if r.readFeatures() == open(sys.argv[2]).read() else 3)\" '" +
      ufo.string() + "' '" + expected.string() + "'";
  return std::system(command.c_str()) == 0;
}

// Writes fail with EFBIG while alive: a disk error that root cannot bypass.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process when a write passes RLIMIT_FSIZE; ignoring it makes the
    // write fail with EFBIG instead, so the save's own error path runs.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from the current limits changes only the soft limit and keeps the hard one, so no
    // privilege is needed to lower it.
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the saved limit and signal handler, so writes later in the test and in the fixture
  // work again.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  // Limits read in the constructor, restored on destruction.
  rlimit previous_{};
  // Handler returned by std::signal when SIGXFSZ was set to ignore.
  void (*previous_handler_)(int) = nullptr;
};

class SaveUfo : public UfoFixture {};

TEST_F(SaveUfo, WritesTheTextWithLfLinesAndClearsTheFlag) {
  // The four CRLF endings are expected to come back as LF on disk, and the same LF text is what
  // fontTools must read back.
  open_sample("languagesystem DFLT dflt;\r\nfeature liga {\r\n  sub f i by f_i;\r\n} liga;\r\n", true);
  auto answer = app::save_ufo(app_);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "Successfully updated " + sample_.string());
  const std::string lf = "languagesystem DFLT dflt;\nfeature liga {\n  sub f i by f_i;\n} liga;\n";
  EXPECT_EQ(read_file(sample_ / "features.fea"), lf);
  EXPECT_FALSE(app_.snapshot().fea_modified);
  EXPECT_TRUE(fonttools_reads(sample_, lf));
}

// With no text, features.fea must keep exactly the bytes read before the sample was opened.
TEST_F(SaveUfo, WithoutTextResavesTheFolderAsItIs) {
  const std::string before = read_file(sample_ / "features.fea");
  open_sample(std::nullopt, true);
  auto answer = app::save_ufo(app_);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(read_file(sample_ / "features.fea"), before);
  EXPECT_FALSE(app_.snapshot().fea_modified);
}

// Empty text means no features.fea at all, while metainfo.plist shows the folder is still a UFO
// after the save.
TEST_F(SaveUfo, EmptyTextLeavesNoFeatureFile) {
  open_sample("", true);
  ASSERT_TRUE(app::save_ufo(app_));
  EXPECT_FALSE(fs::exists(sample_ / "features.fea"));
  EXPECT_TRUE(fs::exists(sample_ / "metainfo.plist"));
}

TEST_F(SaveUfo, UnreadableFeatureFileOnDiskDoesNotBlockSavingTheText) {
  open_sample("feature liga { sub f i by f_i; } liga;\n", true);
  // Overwrites the disk file with bytes that are not valid UTF-8 after the sample is open; the
  // save must replace them with the held text rather than fail reading them.
  write_file(sample_ / "features.fea", std::string("feature liga {\xff\xfe} liga;\n"));
  auto answer = app::save_ufo(app_);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(read_file(sample_ / "features.fea"), "feature liga { sub f i by f_i; } liga;\n");
  EXPECT_FALSE(app_.snapshot().fea_modified);
}

// The empty-fixture check comes first because poisoning the lock also changes the answer to every
// later call.
TEST_F(SaveUfo, AnswersWhyNothingWasSaved) {
  EXPECT_EQ(app::save_ufo(app_).error(), "No UFO loaded");
  app_.lock.poison_for_testing();
  EXPECT_EQ(app::save_ufo(app_).error(), "State lock failed");
}

TEST_F(SaveUfo, FolderThatIsNoLongerAUfoIsLeftAsItWas) {
  open_sample("feature liga { sub f i by f_i; } liga;\n", true);
  // Removing metainfo.plist after opening leaves a folder the save must refuse; the whole tree is
  // compared byte for byte so no partial write can pass.
  fs::remove(sample_ / "metainfo.plist");
  const auto before = tree(sample_);
  auto answer = app::save_ufo(app_);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "UFO error: cannot find the metainfo.plist file");
  EXPECT_EQ(tree(sample_), before);
  EXPECT_TRUE(app_.snapshot().fea_modified);
}

TEST_F(SaveUfo, DiskErrorLeavesTheFolderAsItWas) {
  // 20000 '#' plus a newline is 20001 bytes, well over the 4096-byte limit below, so writing
  // features.fea must hit EFBIG.
  open_sample(std::string(20000, '#') + "\n", true);
  const auto before = tree(sample_);
  {
    // The limit lives in its own block, so it is lifted before the tree is read and before fixture
    // teardown, even when the ASSERT returns early, because the destructor still runs.
    FileSizeLimit limit(4096);
    auto answer = app::save_ufo(app_);
    ASSERT_FALSE(answer);
    EXPECT_FALSE(answer.error().empty());
  }
  EXPECT_EQ(tree(sample_), before);
  EXPECT_TRUE(app_.snapshot().fea_modified);
}

TEST_F(SaveUfo, ReadOnlyParentFolderFailsWithoutChange) {
  // Root ignores write permission, so the refusal this test needs would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  open_sample("feature liga { sub f i by f_i; } liga;\n", true);
  const auto before = tree(sample_);
  // Write is taken from the parent as well as the UFO, so neither a new folder beside the UFO nor
  // a file inside it can be made.
  fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::permissions(sample_, fs::perms::owner_write, fs::perm_options::remove);
  auto answer = app::save_ufo(app_);
  // Owner write is given back before any expectation, so teardown can delete the folders whatever
  // the result; group and other write stay removed from the parent.
  fs::permissions(sample_, fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(answer);
  EXPECT_EQ(tree(sample_), before);
  EXPECT_TRUE(app_.snapshot().fea_modified);
}

shell::PageAnswer editor_holds(const std::string& text) {
  // The body is JSON with a "content" key only; no "load" key is sent.
  return {shell::PageAnswer::Kind::Answered, nlohmann::json{{"content", text}}.dump()};
}

// What the editor holds when the save asks is written, not what it pushed before: the page may be
// many keys behind with its pushes.
TEST_F(SaveUfo, WritesTheTextTheEditorHoldsWhenAsked) {
  const std::string typed = "languagesystem DFLT dflt;\n# typed, not yet pushed\n";
  app_.page = [&](const std::string&) { return editor_holds(typed); };
  // Each pass reopens the sample, so the second pass starts again with "pushed earlier" and a set
  // flag.
  for (bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "save and reload" : "save");
    open_sample("pushed earlier", true);
    ::testing::internal::CaptureStdout();
    // Both results are reduced to bool because only success is checked; stdout is captured so the
    // save-and-reload trace does not reach the test output.
    const bool saved = reload ? static_cast<bool>(app::save_and_reload(app_)) : static_cast<bool>(app::save_ufo(app_));
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(saved);
    EXPECT_EQ(read_file(sample_ / "features.fea"), typed);
    const auto state = app_.snapshot();
    EXPECT_EQ(state.fea_content, typed);
    EXPECT_FALSE(state.fea_modified);
  }
}

TEST_F(SaveUfo, EditorThatCannotHandOverItsTextFailsTheSaveAndWritesNothing) {
  const std::pair<shell::PageAnswer, std::string> cases[] = {
      {{shell::PageAnswer::Kind::TimedOut, ""},
       "The editor did not respond for 30 seconds; nothing was written"},
      {{shell::PageAnswer::Kind::Failed, "the page went away"},
       "The editor could not hand over its text: the page went away"},
  };
  // Taken once, before either case: across both cases and both save paths nothing in the folder
  // may change.
  const auto before = tree(sample_);
  for (const auto& [answer, error] : cases) {
    // The callback refers to the current case's answer through the structured binding, and is
    // replaced on each pass.
    app_.page = [&](const std::string&) { return answer; };
    open_sample("pushed earlier", true);
    EXPECT_EQ(app::save_ufo(app_).error(), error);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::save_and_reload(app_).error(), error);
    // Only save_and_reload traces, so only its captured output is searched for the error line.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("DEBUG: ERROR - " + error), std::string::npos);
    EXPECT_EQ(tree(sample_), before);
    EXPECT_TRUE(app_.snapshot().fea_modified);
    EXPECT_TRUE(app_.events.empty());
  }
}

// Another font loaded while the editor was being asked: its text would go into this folder.
TEST_F(SaveUfo, FontReplacedWhileTheEditorWasAskedIsNotWritten) {
  open_sample("pushed earlier", true);
  const auto before = tree(sample_);
  app_.page = [&](const std::string&) {
    // Runs inside the save while it waits on the editor, taking the state lock as a load arriving
    // in that window would.
    auto state = app_.state().lock();
    (*state)->ufo_path = sample_.string();  // the same folder, opened again
    // Same path, new load: the save must notice the replaced load, not a changed path.
    app::take_loaded_text(**state, "reloaded");
    return editor_holds("the earlier font's text");
  };
  EXPECT_EQ(app::save_ufo(app_).error(), "Another font was opened while the editor's text was asked for");
  EXPECT_EQ(tree(sample_), before);
  // Nor does the earlier font's text become the new one's.
  EXPECT_EQ(app_.snapshot().fea_content, "reloaded");
  EXPECT_FALSE(app_.snapshot().fea_modified);
}

// A second font is open and announced, but the editor answers before it shows it (its
// "font-loaded" was lost, or the page was reloaded since): the answer is not the second font's
// text and must not become it. The editor names the load its text belongs to.
TEST_F(SaveUfo, TextTheEditorHoldsForAnotherLoadIsNeverWrittenIntoThisFont) {
  // Which load the editor claims its text belongs to, set through the "load" key of its answer.
  enum class Shows { SecondFont, FirstFont, NoFont };
  struct Case {
    Shows shows;
    std::string content;
    std::optional<std::string> error;
    // Expected features.fea text after a successful save; unused when error is set.
    std::string written;  // when the save succeeds
  };
  const Case cases[] = {
      {Shows::SecondFont, "# second, typed\n", std::nullopt, "# second, typed\n"},
      {Shows::FirstFont, "# first, typed\n",
       "The editor does not show the text of the font last opened or reloaded; nothing was written", ""},
      // What the editor pushed before the page went stands.
      {Shows::NoFont, "", std::nullopt, "# second, pushed\n"},
  };
  const auto first = dir_ / "First.ufo";
  // A second UFO with its own feature text; every case checks that its features.fea stays "#
  // first\n".
  fs::copy(sample_, first, fs::copy_options::recursive);
  write_file(first / "features.fea", "# first\n");
  for (bool reload : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.content + (reload ? " (save and reload)" : " (save)"));
      // Reset on every pass because an earlier successful case wrote into the sample.
      write_file(sample_ / "features.fea", "# second\n");
      // Two opens below take these folders in order; one Decline is queued for each open.
      app_.folder_answers = {first, sample_};
      app_.yes_no_answers = {shell::DialogAnswer::Decline, shell::DialogAnswer::Decline};
      ASSERT_TRUE(app::open_ufo_folder(app_));
      // The counter after each open identifies that load and is what the editor names in its
      // answer.
      const auto first_load = app_.snapshot().loads;
      ASSERT_TRUE(app::open_ufo_folder(app_));
      const auto second_load = app_.snapshot().loads;
      // The push is tagged with the second load, so it belongs to the font that is open when the
      // save runs.
      ASSERT_TRUE(app::update_fea_content(app_, "# second, pushed\n", second_load));
      // NoFont names load 0 with empty content; the save then writes the pushed "# second,
      // pushed\n" instead, as the case table expects.
      const std::uint64_t named = c.shows == Shows::SecondFont ? second_load : c.shows == Shows::FirstFont ? first_load : 0;
      app_.page = [&](const std::string&) {
        return shell::PageAnswer{shell::PageAnswer::Kind::Answered,
                                 nlohmann::json{{"content", c.content}, {"load", named}}.dump()};
      };
      const auto before = tree(sample_);
      ::testing::internal::CaptureStdout();
      const auto saved = reload ? app::save_and_reload(app_) : app::save_ufo(app_);
      ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(read_file(first / "features.fea"), "# first\n");
      if (c.error) {
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), *c.error);
        EXPECT_EQ(tree(sample_), before);
        // A refused answer must not replace the pushed text held in state.
        EXPECT_EQ(app_.snapshot().fea_content, "# second, pushed\n");
      } else {
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(read_file(sample_ / "features.fea"), c.written);
      }
    }
  }
}

// Saves asked for at once run one after another: each asks the editor in its turn, so the last
// to run writes the newest text, whatever order the answers would otherwise arrive in.
TEST_F(SaveUfo, SavesRunOneAfterAnotherAndTheNewestTextStays) {
  open_sample("pushed earlier", true);
  // Counts editor calls; each call gets its own number, 1 to 4, in the order the editor is asked.
  std::atomic<int> asked{0};
  app_.page = [&](const std::string&) {
    const int n = ++asked;
    // The first answer is the slowest: without turns its older text would be written last.
    if (n == 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return editor_holds("# text " + std::to_string(n) + "\n");
  };
  std::vector<std::thread> saves;
  std::atomic<int> failures{0};
  for (int i = 0; i < 4; ++i) {
    // Four saves start at once on separate threads; a failing one is counted rather than asserted,
    // since ASSERT cannot stop the test from another thread.
    saves.emplace_back([&] {
      if (!app::save_ufo(app_)) ++failures;
    });
  }
  for (auto& save : saves) save.join();
  EXPECT_EQ(failures, 0);
  // The fourth call writes last only if each save waits for the previous one to finish before
  // asking the editor.
  EXPECT_EQ(read_file(sample_ / "features.fea"), "# text 4\n");
  EXPECT_FALSE(app_.snapshot().fea_modified);
}

class SaveUfoAs : public UfoFixture {};

TEST_F(SaveUfoAs, CopiesTheFolderSetsGivenNamesAndMovesTheProject) {
  const std::string on_disk = read_file(sample_ / "features.fea");
  open_sample("unsaved edit", true);
  const auto target = dir_ / "Copy.ufo";
  // The queued path is what the save dialog answers; the dialog's title and filter are recorded in
  // save_dialogs.
  app_.save_answers.push_back(target);
  // A family name is given and the style name is not; the reopened info below shows the style kept
  // as "Regular".
  auto answer = app::save_ufo_as(app_, "New", std::nullopt);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "Saved as " + target.string());
  ASSERT_EQ(app_.save_dialogs.size(), 1u);
  EXPECT_EQ(app_.save_dialogs[0].title, "Save UFO As");
  EXPECT_FALSE(app_.save_dialogs[0].filter.has_value());
  // The copy carries the feature file as it was on disk; the edit stays pending.
  const auto state = app_.snapshot();
  EXPECT_EQ(state.ufo_path, target.string());
  EXPECT_EQ(state.fea_content, "unsaved edit");
  EXPECT_TRUE(state.fea_modified);

  // Reopening the copy needs one Decline and the folder answer queued, and returns the font info
  // as JSON text.
  app_.yes_no_answers.push_back(shell::DialogAnswer::Decline);
  app_.folder_answers.push_back(target);
  auto reopened = app::open_ufo_folder(app_);
  ASSERT_TRUE(reopened) << reopened.error();
  const auto info = nlohmann::json::parse(reopened->text);
  EXPECT_EQ(info["familyname"], "New");
  EXPECT_EQ(info["stylename"], "Regular");
  EXPECT_EQ(read_file(target / "features.fea"), on_disk);
  EXPECT_TRUE(fonttools_reads(target, on_disk));
}

// Empty strings are set as names rather than treated like nullopt, which keeps the existing ones.
TEST_F(SaveUfoAs, EmptyNamesArePresentNames) {
  open_sample(std::nullopt, false);
  const auto target = dir_ / "Blank.ufo";
  app_.save_answers.push_back(target);
  ASSERT_TRUE(app::save_ufo_as(app_, "", ""));
  app_.folder_answers.push_back(target);
  const auto info = nlohmann::json::parse(app::open_ufo_folder(app_)->text);
  EXPECT_EQ(info["familyname"], "");
  EXPECT_EQ(info["stylename"], "");
}

TEST_F(SaveUfoAs, ExistingFolderThatIsNotAUfoIsNeverTouched) {
  open_sample(std::nullopt, false);
  const auto target = dir_ / "Documents";
  fs::create_directories(target / "letters");
  write_file(target / "letters" / "note.txt", "keep me");
  app_.save_answers.push_back(target);
  auto answer = app::save_ufo_as(app_, "New", std::nullopt);
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find(target.string()), std::string::npos) << answer.error();
  // The folder's contents must be exactly what was put there: no file added, changed or removed.
  EXPECT_EQ(tree(target), (std::map<std::string, std::string>{{"letters/note.txt", "keep me"}}));
  // The project stays on the original folder after the refusal.
  EXPECT_EQ(app_.snapshot().ufo_path, sample_.string());
}

TEST_F(SaveUfoAs, TargetInsideTheOpenUfoIsRefused) {
  open_sample(std::nullopt, false);
  // Files only: a refused save must add no file under the open UFO.
  const auto before = tree(sample_);
  app_.save_answers.push_back(sample_ / "nested.ufo");
  ASSERT_FALSE(app::save_ufo_as(app_, std::nullopt, std::nullopt));
  EXPECT_EQ(tree(sample_), before);
}

TEST_F(SaveUfoAs, TheOpenFolderItselfIsSavedInPlace) {
  open_sample(std::nullopt, false);
  app_.save_answers.push_back(sample_);
  auto answer = app::save_ufo_as(app_, "Same", std::nullopt);
  ASSERT_TRUE(answer) << answer.error();
  app_.folder_answers.push_back(sample_);
  // Saving onto the open folder succeeds and the new family name is read back from it.
  EXPECT_EQ(nlohmann::json::parse(app::open_ufo_folder(app_)->text)["familyname"], "Same");
}

TEST_F(SaveUfoAs, ExistingUfoIsReplacedByTheCopy) {
  open_sample(std::nullopt, false);
  const auto target = dir_ / "Old.ufo";
  fs::copy(sample_, target, fs::copy_options::recursive);
  write_file(target / "features.fea", "# old\n");
  write_file(target / "only-in-old.txt", "old");
  // Gives the old target kerning that the sample's kerning.plist does not contain, so a merge
  // would be visible.
  write_file(target / "kerning.plist",
             "<plist version=\"1.0\"><dict><key>zz</key><dict><key>zz</key><integer>5</integer></dict></dict></plist>");
  app_.save_answers.push_back(target);
  ASSERT_TRUE(app::save_ufo_as(app_, std::nullopt, std::nullopt));
  EXPECT_EQ(read_file(target / "features.fea"), read_file(sample_ / "features.fea"));
  // Replaced whole: nothing of the old font is merged into the saved one.
  EXPECT_FALSE(fs::exists(target / "only-in-old.txt"));
  // The old kerning entry must be gone from the replaced kerning.plist.
  EXPECT_EQ(read_file(target / "kerning.plist").find("<key>zz</key>"), std::string::npos);
}

TEST_F(SaveUfoAs, FailuresAnswerTheirTexts) {
  // The dialog answering nothing, as when the user cancels, gives "No path selected".
  app_.save_answers.push_back(std::nullopt);
  EXPECT_EQ(app::save_ufo_as(app_, std::nullopt, std::nullopt).error(), "No path selected");

  // Nothing open: nothing is copied, and a new folder is not a UFO.
  const auto target = dir_ / "Nowhere.ufo";
  app_.save_answers.push_back(target);
  EXPECT_EQ(app::save_ufo_as(app_, std::nullopt, std::nullopt).error(), "UFO error: cannot access UFO package");
  // Nothing is created at the target when there is nothing to copy.
  EXPECT_FALSE(fs::exists(target));

  // Done last, since a poisoned lock makes every later call fail; the text differs from save_ufo's
  // "State lock failed".
  app_.lock.poison_for_testing();
  EXPECT_EQ(app::save_ufo_as(app_, std::nullopt, std::nullopt).error(), "Lock fail");
}

class SaveAndReload : public UfoFixture {
 protected:
  // Captures the trace printed during save_and_reload, stores the result in answer and returns the
  // trace.
  std::string run(app::TextResult& answer) {
    ::testing::internal::CaptureStdout();
    answer = app::save_and_reload(app_);
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(SaveAndReload, TracesEveryStepAndSendsOneEvent) {
  open_sample("languagesystem DFLT dflt;\r\n", true);
  // Starts as a success holding an empty string; run overwrites it.
  app::TextResult answer = std::string();
  const std::string out = run(answer);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "Saved and reloaded: " + sample_.string());
  EXPECT_EQ(out, "DEBUG: [1] save_and_reload triggered\n"
                 "DEBUG: [2] Attempting to lock state for path retrieval...\n"
                 "DEBUG: [3] Path found: " + sample_.string() + ". FEA content present: true\n"
                 "DEBUG: [4] Writing FEA to " + (sample_ / "features.fea").string() + "\n"
                 "DEBUG: [5] Loading UFO for save operation...\n"
                 "DEBUG: [6] Saving UFO to disk...\n"
                 "DEBUG: [7] Locking state to reset modified flag...\n"
                 "DEBUG: [8] fea_modified set to false\n"
                 "DEBUG: [9] Starting internal reload logic...\n"
                 "DEBUG: [10] Reload successful\n");
  // A successful reload sends exactly one font-loaded event.
  ASSERT_EQ(app_.events.size(), 1u);
  EXPECT_EQ(app_.events[0].name, "font-loaded");
  const auto state = app_.snapshot();
  EXPECT_FALSE(state.fea_modified);
  // The CRLF text was saved with LF and then re-read, so state holds the LF form.
  EXPECT_EQ(state.fea_content, "languagesystem DFLT dflt;\n");  // as re-read from disk
}

// No text (the file on disk is kept as it is), or the empty text of an editor opened on a font
// without a feature file (none is written): the trace tells of no text written.
TEST_F(SaveAndReload, WithoutTextSkipsTheWriteLine) {
  // The second pass removes the feature file and sets the editor to answer empty text; that
  // callback stays for the rest of the test.
  for (const bool editor_empty : {false, true}) {
    SCOPED_TRACE(editor_empty ? "the editor answers the empty text" : "no text");
    if (editor_empty) {
      fs::remove(sample_ / "features.fea");
      app_.page = [](const std::string&) { return editor_holds(""); };
    }
    open_sample(std::nullopt, true);
    app::TextResult answer = std::string();
    const std::string out = run(answer);
    ASSERT_TRUE(answer) << answer.error();
    // The present-false line is directly followed by step [5], so no write step comes between.
    EXPECT_NE(out.find(". FEA content present: false\nDEBUG: [5] Loading"), std::string::npos) << out;
    EXPECT_EQ(out.find("[4]"), std::string::npos) << out;
    // The first pass keeps the sample's feature file; in the second no file is written after it
    // was removed.
    EXPECT_EQ(fs::exists(sample_ / "features.fea"), !editor_empty);
  }
}

TEST_F(SaveAndReload, NoProjectStopsAfterTheLockWithItsOwnText) {
  app::TextResult answer = std::string();
  // Without an open project the trace stops at step [2]; the traced message differs from the
  // returned error text.
  EXPECT_EQ(run(answer), "DEBUG: [1] save_and_reload triggered\n"
                         "DEBUG: [2] Attempting to lock state for path retrieval...\n"
                         "DEBUG: ERROR - No UFO path found in state\n");
  EXPECT_EQ(answer.error(), "No UFO file open");

  app_.lock.poison_for_testing();
  // With a poisoned lock the trace carries the lock's own message, while the answer stays the
  // short "State lock failed".
  EXPECT_EQ(run(answer), "DEBUG: [1] save_and_reload triggered\n"
                         "DEBUG: [2] Attempting to lock state for path retrieval...\n"
                         "DEBUG: ERROR - State lock failed: poisoned lock: another task failed inside\n");
  EXPECT_EQ(answer.error(), "State lock failed");
}

TEST_F(SaveAndReload, LoadFailureIsTracedAndKeepsTheFlag) {
  open_sample("x", true);
  fs::remove(sample_ / "metainfo.plist");
  app::TextResult answer = std::string();
  const std::string out = run(answer);
  EXPECT_EQ(answer.error(), "UFO error: cannot find the metainfo.plist file");
  // A load failure is traced with its own prefix and returned unchanged; no event is sent and the
  // flag stays set.
  EXPECT_NE(out.find("DEBUG: ERROR - UFO reload-before-save failed: UFO error: cannot find the metainfo.plist file\n"),
            std::string::npos);
  EXPECT_TRUE(app_.snapshot().fea_modified);
  EXPECT_TRUE(app_.events.empty());
}

}  // namespace
}  // namespace zarvel::testing
