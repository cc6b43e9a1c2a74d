// compileandpreview, export_ttf and export_otf on the real stand-in compiler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "zarvel/commands/commands.hpp"
#include "zarvel/compile/temp_dir.hpp"
#include "test_paths.hpp"
#include "zarvel/shell/process_runner.hpp"
#include "zarvel/testing/fake_app.hpp"

namespace fs = std::filesystem;
using zarvel::testing::FakeApp;
using zarvel::testing::read_text;
using zarvel::testing::ScratchDir;
using zarvel::testing::write_text;

namespace {

using Entries = std::set<std::pair<std::string, std::string>>;

// Fixture with a scratch folder and a FakeApp built on the compiler folder from fontc_dir.
// open_project writes the project straight into the state without going through any command.
class CompileCommands : public ::testing::Test {
 protected:
  void open_project(const fs::path& ufo, std::optional<std::string> features) {
    // One guard covers both writes, so the path and the text change together.
    auto guard = app_.state().lock();
    (*guard)->ufo_path = ufo.string();
    (*guard)->fea_content = std::move(features);
  }

  ScratchDir work_;
  FakeApp app_{zarvel::testing::fontc_dir()};
};

// Turns a compile answer's features array into tag/table pairs and expects each feature to be
// enabled. The set makes the comparison independent of order.
Entries entries_of(const nlohmann::json& result) {
  Entries entries;
  for (const auto& f : result.at("features")) {
    EXPECT_EQ(f.at("enabled"), true);
    entries.insert({f.at("tag").get<std::string>(), f.at("table").get<std::string>()});
  }
  return entries;
}

TEST_F(CompileCommands, CompileAndPreviewAnswersAndSendsTheResult) {
  open_project(zarvel::testing::tiny_ufo(), std::nullopt);  // no stored text: the UFO's own file
  auto answer = zarvel::app::compileandpreview(app_, nlohmann::json::object());
  ASSERT_TRUE(answer.ok()) << answer.error();

  // Members in ascending key order, inside each feature too; the font goes raw beside the text.
  const std::string& text = answer->text;
  // rfind starting at position 0 can only match at the start, so this is a prefix check on the
  // serialized text.
  EXPECT_EQ(text.rfind(R"({"features":[{"enabled":true,"table":"G)", 0), 0u) << text.substr(0, 80);
  // The font is referenced as index 0 into the attached byte buffers, not inlined into the JSON.
  EXPECT_NE(text.find(R"(],"fontBytes":{"__zarvel_bytes__":0}})"), std::string::npos);
  auto result = nlohmann::json::parse(text);
  EXPECT_EQ(entries_of(result), (Entries{{"liga", "GSUB"}, {"kern", "GPOS"}}));
  ASSERT_EQ(answer->bytes.size(), 1u);
  const auto& font = *answer->bytes[0];
  // The font must be longer than the 12-byte sfnt header before its first four bytes are read as
  // the TrueType version tag 00 01 00 00.
  ASSERT_GT(font.size(), 12u);
  EXPECT_EQ(std::vector<std::uint8_t>(font.begin(), font.begin() + 4), (std::vector<std::uint8_t>{0, 1, 0, 0}));

  ASSERT_EQ(app_.events.size(), 1u);
  EXPECT_EQ(app_.events[0].name, "compile-preview-completed");
  // The event carries exactly the text that was answered.
  EXPECT_EQ(app_.events[0].payload, text);
  EXPECT_EQ(app_.events[0].bytes, answer->bytes);  // the very same buffer
}

// The stored text wins: asking for liga in the argument still compiles only the stored ss03
// feature.
TEST_F(CompileCommands, CompileAndPreviewUsesTheStoredTextNotTheArgument) {
  open_project(zarvel::testing::tiny_ufo(), "feature ss03 {\n  sub i by f_i;\n} ss03;\n");
  auto answer = zarvel::app::compileandpreview(app_, nlohmann::json{{"features", {"liga"}}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(entries_of(nlohmann::json::parse(answer->text)), (Entries{{"ss03", "GSUB"}}));
}

// With features.fea removed and an empty text stored, the font has no layout features. The answer
// holds an empty list but still carries a non-empty font and sends one event.
TEST_F(CompileCommands, FontWithoutLayoutTablesHasNoFeaturesButIsStillSent) {
  fs::copy(zarvel::testing::tiny_ufo(), work_ / "plain.ufo", fs::copy_options::recursive);
  fs::remove(work_ / "plain.ufo/features.fea");
  open_project(work_ / "plain.ufo", "");
  auto answer = zarvel::app::compileandpreview(app_, nullptr);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->text, R"({"features":[],"fontBytes":{"__zarvel_bytes__":0}})");
  ASSERT_EQ(answer->bytes.size(), 1u);
  EXPECT_FALSE(answer->bytes[0]->empty());
  EXPECT_EQ(app_.events.size(), 1u);
}

TEST_F(CompileCommands, CompileAndPreviewWithoutWindowStillAnswers) {
  // Without a main window the compile still succeeds, but no event is emitted.
  app_.main_window = false;
  open_project(zarvel::testing::tiny_ufo(), std::nullopt);
  EXPECT_TRUE(zarvel::app::compileandpreview(app_, nullptr).ok());
  EXPECT_TRUE(app_.events.empty());
}

// Background tasks wait here until the test runs them.
class HeldTasks : public zarvel::shell::TaskExecutor {
 public:
  // Keeps each task instead of running it.
  void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void run() {
    // std::exchange empties tasks before any of them runs, so a task that spawns another leaves it
    // for a later run instead of growing the vector being walked.
    for (auto& task : std::exchange(tasks, {})) task();
  }
  std::vector<std::function<void()>> tasks;
};

// The compile folders in the test's own temporary folder.
class CompileFolder : public CompileCommands {
 protected:
  void SetUp() override {
    // Pointing TMPDIR at a scratch folder makes the compile folders countable; TearDown restores
    // or removes the previous value.
    if (const char* old = std::getenv("TMPDIR")) saved_tmpdir_ = old;
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
    // Background work such as the folder removal waits until held_.run is called.
    app_.background_executor = &held_;
    open_project(zarvel::testing::tiny_ufo(), std::nullopt);
  }
  void TearDown() override {
    if (saved_tmpdir_) {
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  // Counts the entries directly inside the temporary folder.
  std::size_t folders() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()));
  }

  ScratchDir temp_;
  HeldTasks held_;
  std::optional<std::string> saved_tmpdir_;
};

// The compile answers and sends its event while its folder still exists. The one held task removes
// that folder.
TEST_F(CompileFolder, FontIsSentAndAnsweredBeforeTheFolderIsRemoved) {
  auto answer = zarvel::app::compileandpreview(app_, nullptr);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(app_.events.size(), 1u);
  EXPECT_EQ(folders(), 1u);
  ASSERT_EQ(held_.tasks.size(), 1u);
  held_.run();
  EXPECT_EQ(folders(), 0u);
}

// A failed compile removes its folder synchronously, so no task is left waiting.
TEST_F(CompileFolder, FailedCompileRemovesItsFolderAtOnce) {
  open_project(zarvel::testing::tiny_ufo(), "feature liga {\n    sub f x by f_i;\n} liga;\n");
  EXPECT_FALSE(zarvel::app::compileandpreview(app_, nullptr).ok());
  EXPECT_TRUE(held_.tasks.empty());
  EXPECT_EQ(folders(), 0u);
}

// Quitting refuses new compile folders for the rest of the process: this runs in a child.
TEST_F(CompileFolder, QuittingBeforeTheRemovalRunsLeavesNothing) {
  // Forking confines the process-wide refusal to the child. Each distinct exit code identifies the
  // check that failed.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // std::_Exit ends the child without running exit handlers or destructors, so the child never
    // reports test results of its own.
    if (!zarvel::app::compileandpreview(app_, nullptr).ok() || folders() != 1u) std::_Exit(2);
    zarvel::compile::remove_live_compile_folders();
    if (folders() != 0u) std::_Exit(3);
    held_.run();  // the removal that quitting overtook finds nothing left to do
    std::_Exit(folders() == 0u ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child shared this scratch folder through TMPDIR, so the parent must find it empty as well.
  EXPECT_EQ(folders(), 0u);
}

TEST_F(CompileCommands, FailedCompileAnswersTheMessagesAndSendsNothing) {
  open_project(zarvel::testing::tiny_ufo(), "feature liga {\n    sub f x by f_i;\n} liga;\n");
  auto answer = zarvel::app::compileandpreview(app_, nullptr);
  ASSERT_FALSE(answer.ok());
  // The error carries the compiler's message with file, line and column.
  EXPECT_NE(answer.error().find("features.fea:2:11: The following glyph names are referenced"), std::string::npos)
      << answer.error();
  EXPECT_TRUE(app_.events.empty());
  // The page shows the failure in its preview; no dialog opens over it.
  EXPECT_TRUE(app_.messages.empty());
}

// A missing UFO path gives No UFO, and a poisoned lock gives Lock fail. Neither case emits an
// event, opens a save dialog or starts a process.
TEST_F(CompileCommands, ProjectStateProblemsAnswerBeforeAnythingRuns) {
  // Nothing open yet.
  EXPECT_EQ(zarvel::app::compileandpreview(app_, nullptr).error(), "No UFO");
  EXPECT_EQ(zarvel::app::export_ttf(app_).error(), "No UFO");
  open_project(zarvel::testing::tiny_ufo(), std::nullopt);
  app_.state().poison_for_testing();
  EXPECT_EQ(zarvel::app::compileandpreview(app_, nullptr).error(), "Lock fail");
  EXPECT_EQ(zarvel::app::export_ttf(app_).error(), "Lock fail");
  EXPECT_TRUE(app_.events.empty());
  EXPECT_TRUE(app_.save_dialogs.empty());
  EXPECT_TRUE(app_.processes.empty());
}

TEST_F(CompileCommands, ExportTtfWritesAFontThatHarfBuzzShapesWithItsFeatures) {
  open_project(zarvel::testing::tiny_ufo(), std::nullopt);
  fs::path target = work_ / "out.ttf";
  // Queues the path that the next save dialog returns.
  app_.save_answers.push_back(target);
  auto answer = zarvel::app::export_ttf(app_);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "Exported to " + target.string());

  ASSERT_EQ(app_.save_dialogs.size(), 1u);
  EXPECT_EQ(app_.save_dialogs[0].title, "Export TTF");
  ASSERT_TRUE(app_.save_dialogs[0].filter.has_value());
  EXPECT_EQ(app_.save_dialogs[0].filter->name, "TTF");
  EXPECT_EQ(app_.save_dialogs[0].filter->extensions, std::vector<std::string>{"ttf"});

  // liga joins f and i; kern pulls V towards A (A's advance 600 becomes 520).
  auto shaped = zarvel::shell::run_process({"/usr/bin/hb-shape", {target.string(), "fiAV"}, {}, {}, {}});
  ASSERT_TRUE(shaped.ok()) << shaped.error();
  EXPECT_EQ(shaped->stdout_bytes, "[f_i=0+520|A=2+520|V=3+600]\n");
  // With both features switched off, the glyphs stay separate and keep their own advances, which
  // confirms that the differences above come from the font's features.
  auto plain = zarvel::shell::run_process(
      {"/usr/bin/hb-shape", {"--features=-liga,-kern", target.string(), "fiAV"}, {}, {}, {}});
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(plain->stdout_bytes, "[f=0+300|i=1+250|A=2+600|V=3+600]\n");
}

// No save answer is queued, so the dialog returns no path and the export stops after one dialog
// without starting a process.
TEST_F(CompileCommands, ExportTtfCancelledCompilesNothing) {
  open_project(zarvel::testing::tiny_ufo(), std::nullopt);
  EXPECT_EQ(zarvel::app::export_ttf(app_).error(), "No path");
  EXPECT_EQ(app_.save_dialogs.size(), 1u);
  EXPECT_TRUE(app_.processes.empty());
}

TEST_F(CompileCommands, ExportTtfWithFailingCompileLeavesTheTargetAlone) {
  open_project(zarvel::testing::tiny_ufo(), "feature liga {\n    sub f i by ;\n} liga;\n");
  fs::path existing = work_ / "keep.ttf";
  write_text(existing, "old content");
  fs::path fresh = work_ / "fresh.ttf";
  // The loop runs once against an existing file and once against a new path. Afterwards the
  // existing file keeps its content and the new path is never created.
  for (const auto& target : {existing, fresh}) {
    app_.save_answers.push_back(target);
    auto answer = zarvel::app::export_ttf(app_);
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("features.fea:2:16: Expected \"by\""), std::string::npos) << answer.error();
  }
  EXPECT_EQ(read_text(existing), "old content");
  EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(CompileCommands, ExportTtfAnswersTheBareWriteError) {
  open_project(zarvel::testing::tiny_ufo(), std::nullopt);
  app_.save_answers.push_back(work_ / "missing-folder/out.ttf");
  // The operating system's message comes back as it is, without a prefix.
  EXPECT_EQ(zarvel::app::export_ttf(app_).error(), "No such file or directory (os error 2)");
}

TEST_F(CompileCommands, ExportOtfOnlyTellsTheUser) {
  app_.state().poison_for_testing();  // the project state is not consulted
  // The call fails with a fixed error and shows one Not Available message without starting any
  // process.
  auto answer = zarvel::app::export_otf(app_, "/tmp/x.otf", nlohmann::json::array());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "OTF export not implemented");
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_EQ(app_.messages[0].title, "Not Available");
  EXPECT_EQ(app_.messages[0].text, "OTF export is not yet implemented.");
  EXPECT_TRUE(app_.processes.empty());
}

}  // namespace
