/*
 * FakeApp stands in for the application handle in tests. Each call that would reach the user or
 * the window system is either answered from a public field the test sets, ignored, or recorded
 * into public vectors that the test reads afterwards. All recording goes through one mutex, so
 * commands running on worker threads can append side by side. Process runs are the only real
 * effect: run_process logs the command and then hands it to spawn_and_collect. Where side-car
 * programs are found depends only on the folder given to the constructor.
 */
#pragma once
// An application handle without a window system: dialogs answer what the test set up,
// events are recorded, and side-car programs really run from a chosen folder.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zarvel/commands/app_handle.hpp"
#include "spawn_process.hpp"

namespace zarvel::testing {

class FakeApp : public zarvel::app::AppHandle {
 public:
  struct Event {
    std::string name;
    std::string payload;
    zarvel::app::ByteAttachments bytes = {};
  };
  struct Message {
    zarvel::app::MessageKind kind;
    std::string title;
    std::string text;
  };

  explicit FakeApp(std::filesystem::path sidecar_dir) : sidecar_dir_(std::move(sidecar_dir)) {}

  zarvel::app::StateLock& state() override { return state_; }

  bool has_main_window() override { return window; }
  bool emit_to_main(std::string_view event, std::string_view json_payload) override {
    // With window set to false, both emit calls return false and record nothing, which lets a test
    // drive the code path where the main window is gone.
    if (!window) return false;
    std::lock_guard<std::mutex> g(mutex_);
    events.push_back({std::string(event), std::string(json_payload)});
    return true;
  }
  bool emit_to_main_with_bytes(std::string_view event, std::string_view json_payload,
                               zarvel::app::ByteAttachments bytes) override {
    if (!window) return false;
    std::lock_guard<std::mutex> g(mutex_);
    events.push_back({std::string(event), std::string(json_payload), std::move(bytes)});
    return true;
  }

  // The folder picker always declines, so code that needs a picked folder sees the same answer as
  // a cancelled dialog.
  std::optional<std::filesystem::path> pick_folder() override { return std::nullopt; }
  std::optional<std::filesystem::path> pick_save_file(const zarvel::app::SaveDialogOptions& options) override {
    std::lock_guard<std::mutex> g(mutex_);
    save_dialogs.push_back(options);
    // The options are logged before answering, so a test can check what the dialog was asked for
    // even when save_answer is left empty.
    return save_answer;
  }
  zarvel::app::Choice ask_yes_no(zarvel::app::MessageKind, const std::string&, const std::string&) override {
    // Every yes/no question gets Dismissed, never Yes or No.
    return zarvel::app::Choice::Dismissed;
  }
  void show_message(zarvel::app::MessageKind kind, const std::string& title, const std::string& text) override {
    std::lock_guard<std::mutex> g(mutex_);
    messages.push_back({kind, title, text});
  }
  void request_exit(int) override {}
  void close_main_window() override {}
  void open_url(const std::string&) override {}

  zarvel::Result<std::filesystem::path, std::string> sidecar_path(const std::string& name) override {
    // An empty folder makes every lookup fail with this message, which gives tests a way to reach
    // the error branch of callers.
    if (sidecar_dir_.empty()) return zarvel::Err(std::string("cannot determine the executable's folder"));
    return sidecar_dir_ / name;
  }
  zarvel::Result<zarvel::app::ProcessOutput, std::string> run_process(
      const zarvel::app::ProcessCommand& command) override {
    {
      // The lock is held only while logging and is released before the child runs, so the child's
      // run time never blocks the other recorders.
      std::lock_guard<std::mutex> g(mutex_);
      commands.push_back(command);
    }
    return spawn_and_collect(command);
  }

  // What the test sets up.
  bool window = true;
  std::optional<std::filesystem::path> save_answer;

  // What the code under test did.
  std::vector<Event> events;
  std::vector<zarvel::app::SaveDialogOptions> save_dialogs;
  std::vector<Message> messages;
  std::vector<zarvel::app::ProcessCommand> commands;

 private:
  std::filesystem::path sidecar_dir_;
  zarvel::app::StateLock state_;
  // Guards the four record vectors; window and save_answer are plain fields that are read without
  // it.
  std::mutex mutex_;
};

}  // namespace zarvel::testing
