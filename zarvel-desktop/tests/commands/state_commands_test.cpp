/*
 * Tests the four state commands through the dispatcher. update_fea_content stores the pushed text
 * and decides the modified flag, set_fea_modified overrides the flag, check_unsaved_changes
 * reports it, and exit_app requests exit code 0 only when nothing is unsaved. A push that names a
 * load is taken only for the current load, and a poisoned state lock makes each of the four fail
 * without changing anything.
 */
#include <gtest/gtest.h>

#include "zarvel/commands/fea_text.hpp"
#include "zarvel/testing/fake_app.hpp"

namespace zarvel::app::testing {
namespace {

using nlohmann::json;
using zarvel::testing::Answer;
using zarvel::testing::call;
using zarvel::testing::FakeApp;

// Holds the state lock only while the flag is read.
bool modified(FakeApp& app) { return (*app.state().lock())->fea_modified; }

// Before any load the saved text is empty: only a text with something in it is a change.
TEST(StateCommands, UpdateStoresTextAndMarksItModifiedWhenItDiffers) {
  const std::pair<std::string, bool> cases[] = {
      {"", false}, {"feature liga { sub f i by f_i; } liga;", true}, {"languagesystem DFLT dflt;\n", true}};
  for (const auto& [text, modified] : cases) {
    FakeApp app;
    Answer answer = call(app, "update_fea_content", json{{"content", text}});
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.json, "null");
    auto state = app.state().lock();
    EXPECT_EQ((*state)->fea_content, text);  // an empty text is stored as present
    EXPECT_EQ((*state)->fea_modified, modified);
    // A push does not set a project path.
    EXPECT_FALSE((*state)->ufo_path.has_value());
  }
}

// A push names the load its text was typed into; one typed into the font open before (the open
// ended just after the key) or into a page showing no font leaves the current font's text.
TEST(StateCommands, UpdateTakesOnlyTheTextOfTheCurrentLoad) {
  struct Case {
    const char* what;
    json load;  // null: not sent
    bool taken;
  };
  const Case cases[] = {
      {"the current load", 2, true},
      {"no load named", nullptr, true},
      {"the font open before", 1, false},
      {"a page showing no font", 0, false},
  };
  // Two loads make 2 the current load. Pushes naming load 1 or 0 are still answered ok, but the
  // second load's text stays and the flag stays false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeApp app;
    {
      auto state = app.state().lock();
      take_loaded_text(**state, "first");
      take_loaded_text(**state, "second");
    }
    json args{{"content", "typed"}};
    if (!c.load.is_null()) args["load"] = c.load;
    Answer answer = call(app, "update_fea_content", args);
    EXPECT_TRUE(answer.ok) << answer.json;
    const auto state = app.snapshot();
    EXPECT_EQ(state.fea_content, c.taken ? "typed" : "second");
    EXPECT_EQ(state.fea_modified, c.taken);
  }
  // A load sent as a string is rejected during argument parsing, with a message naming both the
  // argument and the command.
  FakeApp app;
  EXPECT_EQ(call(app, "update_fea_content", json{{"content", "x"}, {"load", "1"}}).json,
            json("invalid args `load` for command `update_fea_content`: invalid type: string \"1\", expected u64").dump());
  // fea_content stays empty because this app has run no load and the rejected push stored nothing.
  EXPECT_FALSE(app.snapshot().fea_content);
}

// The flag can be turned off and back on by command alone, whatever the stored text is.
TEST(StateCommands, ModifiedFlagRoundTrip) {
  FakeApp app;
  EXPECT_EQ(call(app, "check_unsaved_changes", json::object()).json, "false");
  call(app, "update_fea_content", json{{"content", "x"}});
  EXPECT_EQ(call(app, "check_unsaved_changes", json::object()).json, "true");
  EXPECT_EQ(call(app, "set_fea_modified", json{{"modified", false}}).json, "null");
  EXPECT_EQ(call(app, "check_unsaved_changes", json::object()).json, "false");
  EXPECT_EQ((*app.state().lock())->fea_content, "x");  // clearing the flag keeps the text
  call(app, "set_fea_modified", json{{"modified", true}});
  EXPECT_TRUE(modified(app));
}

// exit_app answers whether there are unsaved changes; true means it stayed running.
TEST(StateCommands, ExitAppKeepsRunningWithUnsavedChanges) {
  FakeApp app;
  call(app, "update_fea_content", json{{"content", "x"}});
  Answer answer = call(app, "exit_app", json::object());
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "true");
  EXPECT_TRUE(app.exits.empty());
}

// Once the flag is cleared, exit_app answers false and requests exit code 0.
TEST(StateCommands, ExitAppRequestsExitZeroWhenClean) {
  FakeApp app;
  call(app, "update_fea_content", json{{"content", "x"}});
  call(app, "set_fea_modified", json{{"modified", false}});
  Answer answer = call(app, "exit_app", json::object());
  EXPECT_EQ(answer.json, "false");
  EXPECT_EQ(app.exits, std::vector<int>{0});
}

// Each command answers the error string State lock failed, and none of them requests an exit.
TEST(StateCommands, PoisonedLockFailsAllFourAndChangesNothing) {
  const std::pair<const char*, json> calls[] = {
      {"update_fea_content", json{{"content", "x"}}},
      {"set_fea_modified", json{{"modified", true}}},
      {"check_unsaved_changes", json::object()},
      {"exit_app", json::object()},
  };
  for (const auto& [name, args] : calls) {
    FakeApp app;
    app.state().poison_for_testing();
    Answer answer = call(app, name, args);
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_EQ(answer.json, "\"State lock failed\"") << name;
    EXPECT_TRUE(app.exits.empty()) << name;
  }
}

}  // namespace
}  // namespace zarvel::app::testing
