// The project counts as modified exactly when the editor's text differs from the text last loaded
// or saved, and the commands that judge it ask the page for its text first.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zarvel/commands/editor_text.hpp"
#include "zarvel/commands/fea_text.hpp"
#include "zarvel/testing/fake_app.hpp"

namespace zarvel::app::testing {
namespace {

using nlohmann::json;
using zarvel::testing::call;
using zarvel::testing::FakeApp;

// One step of a story: a label reported when the step's check fails, the change made to the state,
// and the value fea_modified must hold right after that change.
struct Step {
  const char* what;
  std::function<void(BackendState&)> apply;
  bool modified_after;
};

// Models a page push: the whole editor text goes to take_editor_text, not a diff.
void edit(BackendState& s, const char* text) { take_editor_text(s, text); }

TEST(FeaText, ModifiedOnlyWhileTheTextDiffersFromTheLastLoadedOrSaved) {
  // The second story shows that a save moves the baseline, so undoing to the pre-save text counts
  // as modified. The third shows that a save of older text leaves a later keystroke modified. The
  // fourth compares against the empty text after a load without a feature file, and shows that a
  // nullopt save does not move the baseline. The fifth shows that a hand-set flag survives a push
  // of unchanged text but not a reload.
  const std::vector<std::vector<Step>> stories = {
      {{"load", [](auto& s) { take_loaded_text(s, "a;\n"); }, false},
       {"the editor pushes the loaded text back", [](auto& s) { edit(s, "a;\n"); }, false},
       {"an edit", [](auto& s) { edit(s, "ab;\n"); }, true},
       {"undo back to the loaded text", [](auto& s) { edit(s, "a;\n"); }, false}},
      {{"load", [](auto& s) { take_loaded_text(s, "a;\n"); }, false},
       {"an edit", [](auto& s) { edit(s, "ab;\n"); }, true},
       {"a save of it", [](auto& s) { take_saved_text(s, std::string("ab;\n")); }, false},
       {"undo to the text before the save", [](auto& s) { edit(s, "a;\n"); }, true}},
      {{"load", [](auto& s) { take_loaded_text(s, "a;\n"); }, false},
       {"an edit", [](auto& s) { edit(s, "ab;\n"); }, true},
       {"a key typed while the save runs", [](auto& s) { edit(s, "abZ;\n"); }, true},
       {"the save of the earlier text ends", [](auto& s) { take_saved_text(s, std::string("ab;\n")); }, true}},
      {{"a font without a feature file", [](auto& s) { take_loaded_text(s, std::nullopt); }, false},
       {"its empty editor pushed", [](auto& s) { edit(s, ""); }, false},
       {"an edit", [](auto& s) { edit(s, "x"); }, true},
       {"a save that kept the disk's file", [](auto& s) { take_saved_text(s, std::nullopt); }, true}},
      {{"load", [](auto& s) { take_loaded_text(s, "a;\n"); }, false},
       {"flag set by hand", [](auto& s) { s.fea_modified = true; }, true},
       {"the same text again keeps it", [](auto& s) { edit(s, "a;\n"); }, true},
       {"a reload clears it", [](auto& s) { take_loaded_text(s, "a;\n"); }, false}},
  };
  for (const auto& story : stories) {
    // Because every story starts with the flag set, each first load must clear it rather than
    // merely leave it false.
    BackendState state;
    state.fea_modified = true;  // whatever came before a load
    for (const auto& step : story) {
      step.apply(state);
      // step.what identifies the failing step, because several stories reuse labels such as load
      // and an edit.
      EXPECT_EQ(state.fea_modified, step.modified_after) << step.what;
    }
  }
}

// A load without a feature file still counts, so loads reaches 2. It also resets fea_content to
// nullopt instead of keeping the first load's text.
TEST(FeaText, LoadsAreCounted) {
  BackendState state;
  take_loaded_text(state, "a");
  take_loaded_text(state, std::nullopt);
  EXPECT_EQ(state.loads, 2u);
  EXPECT_EQ(state.fea_content, std::nullopt);
}

// Builds the page's successful reply to an editor-text request: a serialized JSON object whose
// content member holds the text.
shell::PageAnswer editor_holds(const std::string& text) {
  return {shell::PageAnswer::Kind::Answered, json{{"content", text}}.dump()};
}

// The page callback reads editor by reference, so each reassignment changes what the next check
// sees. The second check also stores the fetched text in the state, as the fea_content expectation
// shows.
TEST(EditorText, CheckUnsavedChangesJudgesTheEditorsTextNotTheLastPush) {
  FakeApp app;
  {
    auto state = app.state().lock();
    take_loaded_text(**state, "loaded");
  }
  std::string editor = "loaded";
  app.page = [&](const std::string&) { return editor_holds(editor); };
  EXPECT_EQ(call(app, "check_unsaved_changes", json::object()).json, "false");
  // Keys the page has not pushed yet still count.
  editor = "loaded, edited";
  EXPECT_EQ(call(app, "check_unsaved_changes", json::object()).json, "true");
  EXPECT_EQ(app.snapshot().fea_content, "loaded, edited");
  editor = "loaded";
  EXPECT_EQ(call(app, "check_unsaved_changes", json::object()).json, "false");
  // Three checks send three editor-text requests: the command asks the page every time instead of
  // reusing an earlier answer.
  EXPECT_EQ(app.page_requests, std::vector<std::string>(3, "editor-text"));
}

TEST(EditorText, PageThatCannotSayLeavesTheStatesAnswer) {
  // With no answerer, a timeout, a failure, or a reply lacking a content key,
  // check_unsaved_changes falls back on the state. It still reports true and keeps the pushed
  // text.
  const std::vector<shell::PageAnswer> answers = {
      {shell::PageAnswer::Kind::NoAnswerer, ""},
      {shell::PageAnswer::Kind::TimedOut, ""},
      {shell::PageAnswer::Kind::Failed, "gone"},
      {shell::PageAnswer::Kind::Answered, R"({"text":"no content key"})"},
  };
  for (const auto& answer : answers) {
    FakeApp app;
    app.page = [&](const std::string&) { return answer; };
    // This push makes the state modified, so any fallback to the state shows up as true.
    call(app, "update_fea_content", json{{"content", "pushed"}});
    EXPECT_EQ(call(app, "check_unsaved_changes", json::object()).json, "true") << answer.json;
    EXPECT_EQ(app.snapshot().fea_content, "pushed");
  }
}

// A timeout, a failure and an unusable reply each produce a named error. No answerer counts as
// success holding an empty optional, meaning the state's text stays.
TEST(EditorText, FailuresNameTheReason) {
  struct Case {
    shell::PageAnswer answer;
    std::optional<std::string> error;  // none: the state's text stands
  };
  const Case cases[] = {
      {{shell::PageAnswer::Kind::NoAnswerer, ""}, std::nullopt},
      {{shell::PageAnswer::Kind::TimedOut, ""},
       "The editor did not respond for 30 seconds; nothing was written"},
      {{shell::PageAnswer::Kind::Failed, "Error: boom"}, "The editor could not hand over its text: Error: boom"},
      {{shell::PageAnswer::Kind::Answered, "[1]"}, "The editor could not hand over its text: the answer holds no text"},
  };
  for (const auto& c : cases) {
    FakeApp app;
    app.page = [&](const std::string&) { return c.answer; };
    auto synced = sync_editor_text(app);
    if (c.error) {
      ASSERT_FALSE(synced);
      EXPECT_EQ(synced.error(), *c.error);
    } else {
      ASSERT_TRUE(synced) << synced.error();
      // Success without a value means no text was taken.
      EXPECT_FALSE(synced->has_value());
    }
  }
  // Without a window there is no page to ask.
  FakeApp app;
  // With main_window false, sync_editor_text succeeds without sending any request to the page.
  app.main_window = false;
  ASSERT_TRUE(sync_editor_text(app));
  EXPECT_TRUE(app.page_requests.empty());
}

// The editor names the load its text was typed into. Only the current load's text is taken: an
// editor that has not yet shown the font last opened holds the earlier one's.
TEST(EditorText, TakesOnlyTheTextOfTheCurrentLoad) {
  struct Case {
    const char* what;
    json answer;
    std::optional<std::string> taken;  // none: the state's text stands
    std::optional<std::string> error;
  };
  // Both loads run first, making 2 the current load. A load of 2, a missing load and a null load
  // are taken. Load 1 is refused with an error, and load 0 is ignored without one. A string or a
  // negative number is a parse error whose wording comes from the parser.
  const Case cases[] = {
      {"the current load", {{"content", "typed"}, {"load", 2}}, "typed", std::nullopt},
      {"a sender that names no load", {{"content", "typed"}}, "typed", std::nullopt},
      {"a load named null", {{"content", "typed"}, {"load", nullptr}}, "typed", std::nullopt},
      {"the font opened before", {{"content", "the first font's text"}, {"load", 1}}, std::nullopt,
       "The editor does not show the text of the font last opened or reloaded; nothing was written"},
      {"a page reloaded since, showing no font", {{"content", ""}, {"load", 0}}, std::nullopt, std::nullopt},
      {"a load that is not a count", {{"content", "typed"}, {"load", "2"}}, std::nullopt,
       "The editor could not hand over its text: the answer names no load: invalid type: string \"2\", expected u64"},
      {"a negative load", {{"content", "typed"}, {"load", -1}}, std::nullopt,
       "The editor could not hand over its text: the answer names no load: invalid value: integer `-1`, expected u64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeApp app;
    {
      auto state = app.state().lock();
      take_loaded_text(**state, "the first font's text");
      take_loaded_text(**state, "the second font's text");
    }
    app.page = [&](const std::string&) { return shell::PageAnswer{shell::PageAnswer::Kind::Answered, c.answer.dump()}; };
    auto synced = sync_editor_text(app);
    const auto state = app.snapshot();
    if (c.error) {
      ASSERT_FALSE(synced);
      EXPECT_EQ(synced.error(), *c.error);
    } else {
      ASSERT_TRUE(synced) << synced.error();
      EXPECT_EQ(*synced, c.taken);
    }
    // When nothing is taken, the second load's text remains and the flag stays false, since that
    // text equals the last load.
    EXPECT_EQ(state.fea_content, c.taken.value_or("the second font's text"));
    EXPECT_EQ(state.fea_modified, c.taken.has_value());
  }
}

// The page holds text the state never received. exit_app fetches it first, finds it modified,
// answers true and requests no exit.
TEST(EditorText, ExitAppAsksTheEditorFirst) {
  FakeApp app;
  app.page = [](const std::string&) { return editor_holds("typed, not yet pushed"); };
  EXPECT_EQ(call(app, "exit_app", json::object()).json, "true");
  EXPECT_TRUE(app.exits.empty());
}

}  // namespace
}  // namespace zarvel::app::testing
