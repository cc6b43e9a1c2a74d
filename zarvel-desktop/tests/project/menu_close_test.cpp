// Menu actions, menu tasks and the close and exit confirmations, driven without a display.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "zarvel/app/close_exit.hpp"
#include "zarvel/commands/commands.hpp"
#include "zarvel/app/menu_actions.hpp"
#include "ufo_fixture.hpp"

namespace zarvel::testing {
namespace {

using app::MenuItem;

// Base for the links the menu opens: the expected links in ImmediateActionsStartNoTask are this
// base with a path appended.
constexpr const char* kAddress = "https://gitlab.example/zarvel";

// Keeps started tasks so a test can check that the handler itself did no dialog or file work.
class RecordingExecutor : public shell::TaskExecutor {
 public:
  // Stores the task without running it, so a test can first check what the handler did on its own
  // and then run the work with run_all.
  void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void run_all() {
    // Moving the list out first means a task that spawns another adds it to the fresh list, to be
    // run by the next run_all, not in this pass.
    auto pending = std::move(tasks);
    // A moved-from vector is valid but in no stated state; clear() makes it empty for sure.
    tasks.clear();
    for (auto& task : pending) task();
  }
  std::vector<std::function<void()>> tasks;
};

struct Output {
  std::string out;
  std::string err;
};

// Captures standard output and standard error together; both captures must start before the action
// and be read after it, or the text goes to the console.
Output capture(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  action();
  Output o;
  o.out = ::testing::internal::GetCapturedStdout();
  o.err = ::testing::internal::GetCapturedStderr();
  return o;
}

// Two lanes, as run_menu_action takes them: tasks_ for dialog and file work, compiles_ for
// compiling.
class MenuActions : public UfoFixture {
 protected:
  Output click(MenuItem item) {
    return capture([&] { app::run_menu_action(app_, tasks_, compiles_, item, kAddress); });
  }
  // Runs the general lane before the compile lane inside a single capture, so the output of both
  // lands in one Output.
  Output run_tasks() {
    return capture([&] {
      tasks_.run_all();
      compiles_.run_all();
    });
  }
  RecordingExecutor tasks_;
  RecordingExecutor compiles_;
};

// These items act at once: the links open inside the handler, and ExportOtf and CompileAndPreview
// open none, yet no item may spawn a task.
TEST_F(MenuActions, ImmediateActionsStartNoTask) {
  struct Case {
    MenuItem item;
    std::vector<std::string> urls;
  };
  const Case cases[] = {
      {MenuItem::ViewOnGitLab, {"https://gitlab.example/zarvel"}},
      {MenuItem::Documentation, {"https://gitlab.example/zarvel/-/blob/main/README.md"}},
      {MenuItem::ReportIssue, {"https://gitlab.example/zarvel/-/issues"}},
      {MenuItem::Authors, {"https://gitlab.example/zarvel/-/raw/main/AUTHORS"}},
      {MenuItem::ExportOtf, {}},
      {MenuItem::CompileAndPreview, {}},
  };
  for (const auto& c : cases) {
    // app_ serves every case, so the links from the previous case are dropped first.
    app_.urls.clear();
    click(c.item);
    EXPECT_EQ(app_.urls, c.urls);
    EXPECT_TRUE(tasks_.tasks.empty());
    EXPECT_TRUE(compiles_.tasks.empty());
  }
}

// With no project open the request payload is the JSON literal null. Without a main window the
// event is refused, so the count stays at one.
TEST_F(MenuActions, CompileAndPreviewSendsTheRequestWithOrWithoutProject) {
  click(MenuItem::CompileAndPreview);
  ASSERT_EQ(app_.events.size(), 1u);
  EXPECT_EQ(app_.events[0].name, "compile-preview-requested");
  EXPECT_EQ(app_.events[0].payload, "null");
  app_.main_window = false;
  click(MenuItem::CompileAndPreview);
  EXPECT_EQ(app_.events.size(), 1u);
}

// The notice alone: no event is sent, and the unsaved flag set by open_sample stays true.
TEST_F(MenuActions, ExportOtfOnlyShowsTheNotice) {
  open_sample("text", true);
  click(MenuItem::ExportOtf);
  ASSERT_EQ(app_.messages.size(), 1u);
  EXPECT_EQ(app_.messages[0].kind, shell::DialogKind::Info);
  EXPECT_EQ(app_.messages[0].title, "Feature Not Available");
  EXPECT_EQ(app_.messages[0].text, "OTF export is not yet implemented.");
  EXPECT_TRUE(app_.events.empty());
  EXPECT_TRUE(app_.snapshot().fea_modified);
}

TEST_F(MenuActions, OpenSendsFontLoadedTwice) {
  click(MenuItem::OpenUfo);
  EXPECT_TRUE(app_.events.empty());  // the picker runs in the task, not in the handler
  // The answer is queued only after the click, so had the handler called the picker itself it
  // would have found the queue empty and cancelled.
  app_.folder_answers.push_back(sample_);
  const auto output = run_tasks();
  ASSERT_EQ(app_.events.size(), 2u);
  EXPECT_EQ(app_.events[0].name, "font-loaded");
  EXPECT_EQ(app_.events[1].name, "font-loaded");
  // The same summary is sent twice in a row, with identical payloads.
  EXPECT_EQ(app_.events[0].payload, app_.events[1].payload);
  // The cross mark starts every error line on standard error; its absence means no step failed.
  EXPECT_EQ(output.err.find("\u274C"), std::string::npos) << output.err;
}

TEST_F(MenuActions, CancelledOpenReportsOnStandardErrorOnly) {
  click(MenuItem::OpenUfo);
  // A queued nullopt is a cancelled picker.
  app_.folder_answers.push_back(std::nullopt);
  EXPECT_EQ(run_tasks().err, "\u274C Error: No folder selected\n");
  EXPECT_TRUE(app_.events.empty());
  EXPECT_TRUE(app_.messages.empty());  // the user cancelled: nothing failed
}

// Every failure of a menu task is shown in the window, and the console keeps its line.
TEST_F(MenuActions, FailuresAreShownInAnErrorDialog) {
  struct Case {
    MenuItem item;
    std::function<void(FakeApp&)> prepare;
    const char* title;
    const char* text;
    const char* console;  // standard error
  };
  // A folder without metainfo.plist, which the loader rejects as no UFO.
  const auto not_a_ufo = [this](FakeApp& app) {
    fs::create_directories(dir_ / "plain");
    app.folder_answers.push_back(dir_ / "plain");
  };
  // A null text accepts any message text as long as it is not empty; an empty console string
  // requires that nothing at all reaches standard error.
  const Case cases[] = {
      {MenuItem::OpenUfo, not_a_ufo, "Open Failed", "Failed to load UFO: UFO error: cannot find the metainfo.plist file",
       "\u274C Error: Failed to load UFO: UFO error: cannot find the metainfo.plist file\n"},
      {MenuItem::SaveUfo, [](FakeApp&) {}, "Save Failed", "No UFO loaded", "\u274C Save Error: No UFO loaded\n"},
      {MenuItem::SaveAndReload, [](FakeApp&) {}, "Save and Reload Failed", "No UFO file open",
       "\u274C Error: No UFO file open\n"},
      {MenuItem::SaveUfoAs, [this](FakeApp& app) { app.save_answers.push_back(dir_ / "absent" / "Copy.ufo"); },
       "Save As Failed", nullptr, ""},
      {MenuItem::ExportTtf, [](FakeApp&) {}, "Export Failed", "No UFO", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    app_.messages.clear();
    // Each case starts from a default state, that is with no project open.
    app_.set_state({});
    c.prepare(app_);
    click(c.item);
    EXPECT_EQ(run_tasks().err, c.console);
    ASSERT_EQ(app_.messages.size(), 1u);
    EXPECT_EQ(app_.messages[0].kind, shell::DialogKind::Error);
    EXPECT_EQ(app_.messages[0].title, c.title);
    if (c.text != nullptr) {
      EXPECT_EQ(app_.messages[0].text, c.text);
    }
    EXPECT_FALSE(app_.messages[0].text.empty());
  }
}

// The click trace is printed by the handler; the outcome comes only from the task.
TEST_F(MenuActions, SaveTracesTheClickThenTheOutcome) {
  EXPECT_EQ(click(MenuItem::SaveUfo).out, "Save clicked!\n");
  EXPECT_EQ(run_tasks().err, "\u274C Save Error: No UFO loaded\n");

  // Once the sample is open with unsaved text, the save succeeds and clears the flag.
  open_sample("languagesystem DFLT dflt;\n", true);
  click(MenuItem::SaveUfo);
  EXPECT_EQ(run_tasks().out, "\u2705 Save Success: Successfully updated " + sample_.string() + "\n");
  EXPECT_FALSE(app_.snapshot().fea_modified);
}

TEST_F(MenuActions, SaveAndReloadTracesTheClickAndTheOutcome) {
  open_sample(std::nullopt, true);
  EXPECT_EQ(click(MenuItem::SaveAndReload).out, "DEBUG: Save and Reload clicked!\n");
  const auto output = run_tasks();
  const std::string last = "\u2705 Success: Saved and reloaded: " + sample_.string() + "\n";
  ASSERT_GE(output.out.size(), last.size());
  // Only the last line is compared, as the reload prints other lines before it.
  EXPECT_EQ(output.out.substr(output.out.size() - last.size()), last);

  app_.set_state({});
  click(MenuItem::SaveAndReload);
  EXPECT_EQ(run_tasks().err, "\u274C Error: No UFO file open\n");
}

// The copy is opened again through the picker to check that its family and style names survived; a
// cancelled Save As writes nothing to either stream.
TEST_F(MenuActions, SaveAsKeepsTheNamesAndReportsNothing) {
  open_sample(std::nullopt, false);
  const auto target = dir_ / "Copy.ufo";
  app_.save_answers.push_back(target);
  click(MenuItem::SaveUfoAs);
  const auto output = run_tasks();
  EXPECT_EQ(output.out + output.err, "");
  app_.folder_answers.push_back(target);
  const auto info = nlohmann::json::parse(app::open_ufo_folder(app_)->text);
  EXPECT_EQ(info["familyname"], "Zarvel Sample");
  EXPECT_EQ(info["stylename"], "Regular");

  app_.save_answers.push_back(std::nullopt);
  click(MenuItem::SaveUfoAs);
  EXPECT_EQ(run_tasks().err, "");
}

// Export goes to the compile lane only and stays silent on both streams.
TEST_F(MenuActions, ExportTtfRunsOnTheCompileLaneWithoutConsoleLines) {
  click(MenuItem::ExportTtf);
  EXPECT_TRUE(tasks_.tasks.empty());
  ASSERT_EQ(compiles_.tasks.size(), 1u);
  const auto output = run_tasks();
  EXPECT_EQ(output.out + output.err, "");
}

// Close and Exit: what each answer leads to.
struct ConfirmCase {
  const char* name;
  bool modified;
  bool project_open;
  // When set, it is queued as the single yes/no answer.
  std::optional<shell::DialogAnswer> answer;  // absent: no dialog expected
  bool ends;                   // the window closes / the application exits
  // The unsaved flag expected once the close has been handled.
  bool modified_after_close;
  bool modified_after_exit;  // Exit discards without clearing the flag
  bool saved;  // features.fea holds the pending text
  bool failure_shown;  // an error dialog tells why nothing was saved
};

// Read across, e.g. AnswerYesWithoutProjectStays: Accept with no UFO open makes the save fail with
// "No UFO loaded", so nothing closes or exits, the flag stays set and one error dialog appears.
const ConfirmCase kConfirmCases[] = {
    {"Unmodified", false, true, std::nullopt, true, false, false, false, false},
    {"AnswerNoDiscards", true, true, shell::DialogAnswer::Decline, true, false, true, false, false},
    {"AnswerYesSaves", true, true, shell::DialogAnswer::Accept, true, false, false, true, false},
    {"AnswerYesWithoutProjectStays", true, false, shell::DialogAnswer::Accept, false, true, true, false, true},
    {"DismissedKeepsEverything", true, true, shell::DialogAnswer::Dismiss, false, true, true, false, false},
};

class ConfirmClose : public UfoFixture, public ::testing::WithParamInterface<ConfirmCase> {
 protected:
  // With a project the sample is opened holding kPending; without one, only the text and the flag
  // are set. The answer is queued only for the cases that expect a dialog.
  void prepare() {
    const auto& c = GetParam();
    if (c.project_open) {
      open_sample(std::string(kPending), c.modified);
    } else {
      // The fields are, in order, the UFO path, the feature text and the unsaved flag.
      app_.set_state({std::nullopt, std::string(kPending), c.modified});
    }
    if (c.answer) app_.yes_no_answers.push_back(*c.answer);
  }
  // ended counts closes or exits; saved holds when features.fea on disk equals kPending.
  void check(int ended, bool modified_after) {
    const auto& c = GetParam();
    EXPECT_EQ(ended, c.ends ? 1 : 0);
    EXPECT_EQ(app_.snapshot().fea_modified, modified_after);
    EXPECT_EQ(read_file(sample_ / "features.fea") == kPending, c.saved);
    ASSERT_EQ(app_.messages.size(), c.failure_shown ? 1u : 0u);
    if (c.failure_shown) {
      EXPECT_EQ(app_.messages[0].title, "Save Failed");
      EXPECT_EQ(app_.messages[0].text, "No UFO loaded");
    }
  }
  static constexpr const char* kPending = "languagesystem DFLT dflt;\n";
};

TEST_P(ConfirmClose, WindowClose) {
  prepare();
  // The quick check cannot read the editor, so with a font open it defers to the task even when
  // the flag is clear.
  const bool hold = app::close_needs_confirmation(app_);
  // With a font open only the task, which asks the editor, can tell.
  EXPECT_EQ(hold, GetParam().modified || GetParam().project_open);
  // The task asks, answers through the queued choice, and raises a close request when the window
  // may close.
  if (hold) app::confirm_close_task(app_);
  // The close request raised after the dialog goes ahead unless changes are still unsaved.
  int closed = hold ? app_.close_requests : 1;
  if (hold && app_.close_requests > 0) {
    // After a successful confirmation, the close request that follows must pass the quick check
    // without asking again.
    EXPECT_FALSE(app::close_needs_confirmation(app_));
  }
  check(closed, GetParam().modified_after_close);
  ASSERT_EQ(app_.questions.size(), GetParam().answer ? 1u : 0u);
  if (GetParam().answer) {
    EXPECT_EQ(app_.questions[0].kind, shell::DialogKind::Warning);
    EXPECT_EQ(app_.questions[0].title, "Unsaved Changes");
    EXPECT_EQ(app_.questions[0].text, "Save changes before closing?");
  }
  EXPECT_TRUE(app_.exits.empty());
}

// Exit has no quick check: the task alone decides, and it must never raise a window close.
TEST_P(ConfirmClose, ExitMenu) {
  prepare();
  app::exit_menu_task(app_);
  check(static_cast<int>(app_.exits.size()), GetParam().modified_after_exit);
  // Every exit code must be 0.
  for (int code : app_.exits) EXPECT_EQ(code, 0);
  EXPECT_EQ(app_.questions.size(), GetParam().answer ? 1u : 0u);
  if (GetParam().answer) {
    EXPECT_EQ(app_.questions[0].title, "Exit ZARVEL");
    EXPECT_EQ(app_.questions[0].text, "You have unsaved changes. Save before exiting?");
  }
  EXPECT_EQ(app_.close_requests, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmClose, ::testing::ValuesIn(kConfirmCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Close, Exit and Open ask about the text the editor holds when asked, keys the page has not
// pushed yet included, and only when it differs from the text last loaded or saved.
TEST_F(MenuActions, QuestionsJudgeTheEditorsText) {
  struct Case {
    const char* name;
    std::vector<std::string> pushed;  // what the page pushed before being asked
    std::string editor;               // what it holds when asked
    bool asks;
  };
  const std::string loaded = read_file(sample_ / "features.fea");
  const Case cases[] = {
      {"OpenThenClose", {loaded}, loaded, false},
      {"EditThenClose", {loaded}, loaded + "# edit\n", true},
      {"EditUndoThenClose", {loaded, loaded + "# edit\n"}, loaded, false},
      {"KeysNotYetPushed", {loaded}, loaded + "# typed ahead\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Actions 0, 1 and 2 are close, exit and open, each with its own fresh FakeApp.
    for (int action = 0; action < 3; ++action) {
      FakeApp app;
      // One answer for the open that sets up the case, and one for the open tried as action 2.
      app.folder_answers = {sample_, sample_};
      ASSERT_TRUE(app::open_ufo_folder(app));
      // Each text goes through the path the page uses to push its edits; the results are ignored.
      for (const auto& text : c.pushed) (void)app::update_fea_content(app, text);
      app.page = [&](const std::string&) {
        return shell::PageAnswer{shell::PageAnswer::Kind::Answered, nlohmann::json{{"content", c.editor}}.dump()};
      };
      // Dismiss cancels whichever action asked, so "asks" shows up as no close, no exit or a
      // failed open.
      app.yes_no_answers = {shell::DialogAnswer::Dismiss};
      // Requests made by the setup are dropped, so the count below covers only the action, which
      // must ask the editor exactly once.
      app.page_requests.clear();
      if (action == 0) {
        if (app::close_needs_confirmation(app)) app::confirm_close_task(app);
        EXPECT_EQ(app.close_requests, c.asks ? 0 : 1);
      } else if (action == 1) {
        app::exit_menu_task(app);
        EXPECT_EQ(app.exits.size(), c.asks ? 0u : 1u);
      } else {
        EXPECT_EQ(static_cast<bool>(app::open_ufo_folder(app)), !c.asks);
      }
      EXPECT_EQ(app.questions.size(), c.asks ? 1u : 0u) << "action " << action;
      EXPECT_EQ(app.page_requests.size(), 1u) << "action " << action;
    }
  }
}

// The handler only spawns the task: no question appears until it runs, and then Decline exits with
// code 0.
TEST_F(MenuActions, ExitIsStartedAsATask) {
  open_sample("x", true);
  app_.yes_no_answers.push_back(shell::DialogAnswer::Decline);
  click(MenuItem::Exit);
  EXPECT_TRUE(app_.questions.empty());
  run_tasks();
  EXPECT_EQ(app_.exits, std::vector<int>{0});
}

// Fails as a machine out of memory does, wherever a task first asks the window for something.
class OutOfMemoryApp : public FakeApp {
 public:
  std::optional<fs::path> pick_folder() override { throw std::bad_alloc(); }
  std::optional<fs::path> pick_save_file(const app::SaveDialogOptions&) override { throw std::bad_alloc(); }
  shell::DialogAnswer ask_yes_no(shell::DialogKind, const std::string&, const std::string&) override {
    throw std::bad_alloc();
  }
};

TEST(MenuTaskFailures, WhatATaskThrowsIsShownInItsErrorDialog) {
  // Exit fails under the title "Save Failed": its first dialog is the unsaved-changes question.
  const std::pair<MenuItem, std::string> cases[] = {
      {MenuItem::OpenUfo, "Open Failed"},
      {MenuItem::SaveUfoAs, "Save As Failed"},
      {MenuItem::ExportTtf, "Export Failed"},
      {MenuItem::Exit, "Save Failed"},
  };
  for (const auto& [item, title] : cases) {
    SCOPED_TRACE(title);
    OutOfMemoryApp app;
    // A path that does not exist, pending text and a set flag, so every item gets as far as a
    // dialog before failing.
    app.set_state({"/nonexistent/Font.ufo", "x", true});
    RecordingExecutor tasks;
    RecordingExecutor compiles;
    // The handler's own output is captured only to keep it off the console.
    capture([&] { app::run_menu_action(app, tasks, compiles, item, kAddress); });
    const auto output = capture([&] {
      tasks.run_all();
      compiles.run_all();
    });
    // The error line names the action and gives the same text as the dialog.
    EXPECT_EQ(output.err, "\u274C " + title + ": not enough memory\n");
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].kind, shell::DialogKind::Error);
    EXPECT_EQ(app.messages[0].title, title);
    EXPECT_EQ(app.messages[0].text, "not enough memory");
    EXPECT_TRUE(app.exits.empty());
  }
}

// With the lock poisoned the flag cannot be read: close skips its question and goes ahead, while
// Exit neither asks nor exits.
TEST(PoisonedLock, CloseGoesAheadAndExitDoesNothing) {
  FakeApp app;
  app.set_state({std::nullopt, std::nullopt, true});
  app.lock.poison_for_testing();
  EXPECT_FALSE(app::close_needs_confirmation(app));
  app::exit_menu_task(app);
  EXPECT_TRUE(app.exits.empty());
  EXPECT_TRUE(app.questions.empty());
  // The close still goes ahead when the flag cannot be read or cleared.
  app::confirm_close_task(app);
  EXPECT_EQ(app.close_requests, 1);
}

}  // namespace
}  // namespace zarvel::testing
