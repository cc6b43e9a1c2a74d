/*
 * Exercises CommandDispatcher over FakeApp and its subclasses. It checks which names are routed,
 * how argument and runtime failures become answers holding JSON strings, and the ordering and
 * independence rules of the worker lanes. Most tests go through call and read its Answer. The
 * threaded ones build the dispatcher themselves over shell::TaskPool executors. Each case uses a
 * fresh app so one command's state changes cannot reach another.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <future>
#include <new>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>
#include <string>
#include <thread>

#include "zarvel/shell/task_pool.hpp"
#include "zarvel/testing/fake_app.hpp"

namespace zarvel::app::testing {
namespace {

using nlohmann::json;
using zarvel::testing::Answer;
using zarvel::testing::call;
using zarvel::testing::FakeApp;
using zarvel::testing::InlineExecutor;

// Each name, given an empty object payload, must count as handled and be answered, whether that
// answer is a success or an argument error.
TEST(Dispatch, RoutesExactlyTheTwelveNames) {
  const char* names[] = {"open_ufo_folder", "save_ufo",  "save_ufo_as",           "save_and_reload",
                         "compileandpreview", "export_ttf", "export_otf",           "set_fea_modified",
                         "check_unsaved_changes", "exit_app", "update_fea_content", "highlight_fea"};
  for (const char* name : names) {
    FakeApp app;
    bool handled = false;
    Answer answer = call(app, name, json::object(), &handled);
    EXPECT_TRUE(handled) << name;
    EXPECT_TRUE(answer.answered) << name;
  }
}

// Matching is exact: a change of case, surrounding spaces or an extra suffix all miss. An
// unhandled name gets no answer at all. command_not_found_text only formats the reply text for
// such a name.
TEST(Dispatch, OtherNamesAreNotHandledAndNotAnswered) {
  for (const char* name : {"Save_ufo", "save_ufo ", " save_ufo", "", "save_ufo_as_", "plugin:event|listen"}) {
    FakeApp app;
    bool handled = true;
    Answer answer = call(app, name, json::object(), &handled);
    EXPECT_FALSE(handled) << '"' << name << '"';
    EXPECT_FALSE(answer.answered) << '"' << name << '"';
  }
  EXPECT_EQ(command_not_found_text("nope"), "Command nope not found");
}

// Every case must be answered with ok false and the error as a JSON string. The state must still
// show no content and no modified flag, which shows the command body never ran.
TEST(Dispatch, ArgumentFailuresAreAnsweredWithoutRunningTheBody) {
  struct Case {
    const char* command;
    shell::Payload payload;
    std::string error;
  };
  // Arguments are checked in a fixed order per command, e.g. export_otf reports outputPath before
  // featureTree. A non-object payload, such as an array, reads as missing every key.
  const Case cases[] = {
      {"update_fea_content", json::object(),
       "invalid args `content` for command `update_fea_content`: command update_fea_content missing required key content"},
      {"update_fea_content", json{{"content", 5}},
       "invalid args `content` for command `update_fea_content`: invalid type: integer `5`, expected a string"},
      {"update_fea_content", json{{"content", nullptr}},
       "invalid args `content` for command `update_fea_content`: invalid type: null, expected a string"},
      {"update_fea_content", std::vector<std::uint8_t>{1, 2, 3},
       "invalid args `content` for command `update_fea_content`: command update_fea_content expected a value for key "
       "content but the IPC call used a bytes payload"},
      {"set_fea_modified", json{{"modified", "x"}},
       "invalid args `modified` for command `set_fea_modified`: invalid type: string \"x\", expected a boolean"},
      {"set_fea_modified", json{{"modified", json::array()}},
       "invalid args `modified` for command `set_fea_modified`: invalid type: sequence, expected a boolean"},
      {"save_ufo_as", json{{"familyname", "A"}, {"stylename", false}},
       "invalid args `stylename` for command `save_ufo_as`: invalid type: boolean `false`, expected a string"},
      // The first failing argument decides.
      {"export_otf", json::object(),
       "invalid args `outputPath` for command `export_otf`: command export_otf missing required key outputPath"},
      {"export_otf", json{{"outputPath", "/tmp/x.otf"}},
       "invalid args `featureTree` for command `export_otf`: command export_otf missing required key featureTree"},
      {"compileandpreview", json::array({1}),
       "invalid args `featureTree` for command `compileandpreview`: command compileandpreview missing required key "
       "featureTree"},
      // What the bridge leaves of arguments nested too deep to read.
      {"update_fea_content", json{{"content", shell::too_deep_marker()}},
       "invalid args `content` for command `update_fea_content`: recursion limit exceeded"},
      {"compileandpreview", json{{"featureTree", shell::too_deep_marker()}},
       "invalid args `featureTree` for command `compileandpreview`: recursion limit exceeded"},
      {"save_ufo_as", json{{"familyname", shell::too_deep_marker()}},
       "invalid args `familyname` for command `save_ufo_as`: recursion limit exceeded"},
      {"set_fea_modified", shell::too_deep_marker(),
       "invalid args `modified` for command `set_fea_modified`: recursion limit exceeded"},
  };
  for (const auto& c : cases) {
    FakeApp app;
    Answer answer = call(app, c.command, c.payload);
    ASSERT_TRUE(answer.answered) << c.error;
    EXPECT_FALSE(answer.ok);
    // The answer text is a JSON string literal, so it is parsed and compared to the error as JSON.
    EXPECT_EQ(json::parse(answer.json), json(c.error));
    auto state = app.state().lock();
    EXPECT_FALSE((*state)->fea_content.has_value());
    EXPECT_FALSE((*state)->fea_modified);
  }
}

// Unknown keys, even one cut for its depth, do not make a command fail. A successful
// set_fea_modified answers null.
TEST(Dispatch, ExtraKeysAreIgnored) {
  FakeApp app;
  Answer answer = call(app, "set_fea_modified", json{{"modified", true}, {"featureTree", {{"features", ""}}}});
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "null");
  // Even one the bridge cut for its depth: nothing of it is kept, and nothing reads it.
  answer = call(app, "set_fea_modified", json{{"modified", false}, {"deep", shell::too_deep_marker()}});
  EXPECT_TRUE(answer.ok);
}

// Runs out of memory at the first dialog a command asks for.
class OutOfMemoryApp : public FakeApp {
 public:
  // A bad_alloc is answered as "not enough memory", and any other exception by its what() text,
  // both after the "command <name> failed: " prefix.
  std::optional<std::filesystem::path> pick_folder() override { throw std::bad_alloc(); }
  std::optional<std::filesystem::path> pick_save_file(const SaveDialogOptions&) override {
    throw std::runtime_error("no room for the dialog");
  }
};

TEST(Dispatch, CommandsThatThrowAnswerWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"open_ufo_folder", "\"command open_ufo_folder failed: not enough memory\""},
      {"export_ttf", "\"command export_ttf failed: no room for the dialog\""},
  };
  for (const auto& [command, text] : cases) {
    OutOfMemoryApp app;
    {
      auto state = app.state().lock();
      (*state)->ufo_path = "/nonexistent.ufo";
    }
    // With a path in the state, each command's dialog call throws, and the answer must carry that
    // cause rather than go missing.
    Answer answer = call(app, command, json::object());
    ASSERT_TRUE(answer.answered) << command;
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, text);
  }
}

// The reply callback throws on the first successful send. The dispatcher must then send a second
// reply, a failure naming the memory error, so exactly two sends are seen.
TEST(Dispatch, AnAnswerThatCannotBeSentIsAnsweredAsAFailure) {
  FakeApp app;
  InlineExecutor executor;
  CommandDispatcher dispatcher(app, executor, executor);
  std::vector<std::pair<bool, std::string>> sent;
  dispatcher.dispatch_command({"check_unsaved_changes", json::object(), [&](bool ok, std::string text) {
                                 if (sent.empty() && ok) {
                                   sent.emplace_back(ok, "(lost)");
                                   throw std::bad_alloc();
                                 }
                                 sent.emplace_back(ok, std::move(text));
                               }});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], std::make_pair(false, std::string("\"command check_unsaved_changes failed: not enough memory\"")));
}

TEST(Dispatch, OrderedLaneGoesOnAfterATaskThrows) {
  InlineExecutor executor;
  auto lane = std::make_shared<OrderedLane>(executor);
  std::vector<int> ran;
  ::testing::internal::CaptureStderr();
  // The first task throws bad_alloc. The lane must report it on stderr and still run the second
  // task.
  lane->post([&] {
    ran.push_back(1);
    throw std::bad_alloc();
  });
  lane->post([&] { ran.push_back(2); });
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("not enough memory"), std::string::npos);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(Dispatch, ErrorTextsAreAnsweredAsJsonStrings) {
  FakeApp app;
  // With the state lock poisoned, the failure text is still sent as a JSON string literal, quotes
  // included.
  app.state().poison_for_testing();
  Answer answer = call(app, "check_unsaved_changes", json::object());
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, "\"State lock failed\"");
}

// The compiler here never ends until the test lets it.
class StuckCompilerApp : public FakeApp {
 public:
  // Each compile blocks here until release is set, counting how many have started. It then fails,
  // so the answer text ends in "released".
  Result<std::filesystem::path, std::string> sidecar_path(const std::string&) override {
    started.fetch_add(1);
    release.wait();
    return Err(std::string("released"));
  }
  std::atomic<int> started{0};
  std::shared_future<void> release;
};

// Compiles are left stuck on a one-worker compile lane while save_ufo and check_unsaved_changes go
// to a separate pool. Both must answer while the compiles are still blocked. After release, each
// compile answers with the missing-sidecar text.
TEST(Dispatch, StuckCompilesNeverHoldUpSavingOrClosing) {
  StuckCompilerApp app;
  std::promise<void> release;
  app.release = release.get_future().share();
  // An empty folder is enough: the compile copies it, then starts the compiler.
  std::string folder = (std::filesystem::temp_directory_path() / "zarvel-dispatch-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  {
    auto state = app.state().lock();
    (*state)->ufo_path = folder;
  }
  // The two pools are separate, and the compile lane's only worker is taken by the first stuck
  // compile.
  shell::TaskPool executor(1);
  shell::TaskPool compile_lane(1);
  CommandDispatcher dispatcher(app, executor, compile_lane);
  std::vector<std::future<std::string>> compiles;
  // Two compiles are sent: the first holds the lane's worker and the second waits behind it, so
  // nothing else may queue behind either.
  for (int i = 0; i < 2; ++i) {
    auto answered = std::make_shared<std::promise<std::string>>();
    compiles.push_back(answered->get_future());
    dispatcher.dispatch_command({"compileandpreview", json{{"featureTree", nullptr}},
                                 [answered](bool, std::string text) { answered->set_value(std::move(text)); }});
  }
  for (const char* name : {"save_ufo", "check_unsaved_changes"}) {
    std::promise<std::string> answered;
    auto answer = answered.get_future();
    dispatcher.dispatch_command({name, json::object(), [&](bool, std::string text) { answered.set_value(std::move(text)); }});
    // Bounded only so that a regression fails instead of hanging.
    ASSERT_EQ(answer.wait_for(std::chrono::minutes(2)), std::future_status::ready) << name;
  }
  // Releasing lets both blocked compiles return, so each future below receives its answer.
  release.set_value();
  for (auto& compile : compiles) EXPECT_EQ(compile.get(), "\"Fontc sidecar missing: released\"");
  std::filesystem::remove_all(folder);
}

// A worker may be descheduled anywhere; this app stalls a little at random before each state access.
class JitteryApp : public FakeApp {
 public:
  // The generator is seeded per thread from its id, so threads stall differently, each by 0 to 199
  // microseconds.
  StateLock& state() override {
    thread_local std::minstd_rand random(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
    return FakeApp::state();
  }
};

// The page pushes its whole text on every keystroke without waiting for the answers; the last
// text it sent must be the one left in the state.
TEST(Dispatch, ContentUpdatesApplyInTheOrderSent) {
  // Eight workers with random stalls could finish tasks out of order, so the last text left in the
  // state shows whether updates were applied in send order.
  JitteryApp app;
  shell::TaskPool executor(8);
  CommandDispatcher dispatcher(app, executor, executor);
  constexpr int kBursts = 20;
  constexpr int kCalls = 100;
  for (int burst = 0; burst < kBursts; ++burst) {
    std::atomic<int> answered{0};
    std::promise<void> all_done;
    // text(i) is "burst:i", e.g. "3:99" for the last call of burst 3, and is unique across bursts.
    // A late write left over from an earlier burst would therefore also fail the check.
    auto text = [&](int i) { return std::to_string(burst) + ":" + std::to_string(i); };
    for (int i = 0; i < kCalls; ++i) {
      // Other commands in between keep the pool busy with more than the pushes.
      if (i % 10 == 0) dispatcher.dispatch_command({"check_unsaved_changes", json::object(), [](bool, std::string) {}});
      dispatcher.dispatch_command({"update_fea_content", json{{"content", text(i)}}, [&](bool ok, std::string) {
                                     EXPECT_TRUE(ok);
                                     if (++answered == kCalls) all_done.set_value();
                                   }});
    }
    // The wait covers only the 100 update answers. The interleaved checks are not counted.
    all_done.get_future().wait();
    auto state = app.state().lock();
    ASSERT_EQ((*state)->fea_content, text(kCalls - 1)) << "burst " << burst;
    EXPECT_TRUE((*state)->fea_modified);
  }
}

// Five hundred tasks posted to one lane over a four-worker pool must run in post order. Task 499
// sets done, and the checks below need every earlier task to have run by then.
TEST(Dispatch, OrderedLaneKeepsPostOrderAcrossWorkers) {
  std::vector<int> seen;
  std::mutex seen_mutex;
  {
    shell::TaskPool executor(4);
    auto lane = std::make_shared<OrderedLane>(executor);
    std::promise<void> done;
    for (int i = 0; i < 500; ++i) {
      lane->post([&, i] {
        std::lock_guard<std::mutex> lock(seen_mutex);
        seen.push_back(i);
        if (i == 499) done.set_value();
      });
    }
    done.get_future().wait();
  }
  ASSERT_EQ(seen.size(), 500u);
  // Any gap or swap in the order shows up at the first index that differs.
  for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

}  // namespace
}  // namespace zarvel::app::testing
