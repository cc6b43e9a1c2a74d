#pragma once
// The application without a window system, for tests of commands, menu tasks and compiles:
// dialogs answer from queues the test fills, everything asked of the window is recorded, and
// side-car programs really run, from a folder the test chooses.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/commands/dispatch.hpp"
#include "zarvel/shell/invocation.hpp"
#include "zarvel/shell/task_pool.hpp"

namespace zarvel::testing {

// Runs each task at once on the calling thread.
class InlineExecutor : public shell::TaskExecutor {
 public:
  void spawn(std::function<void()> task) override { task(); }
};

class FakeApp : public app::AppHandle {
 public:
  struct Event {
    std::string name;
    std::string payload;
    shell::Attachments bytes = {};
  };
  struct Dialog {
    shell::DialogKind kind;
    std::string title;
    std::string text;
  };

  // Side-car programs are looked up in `sidecar_dir`; without one the program's folder is unknown.
  explicit FakeApp(std::filesystem::path sidecar_dir = {}) : sidecar_dir_(std::move(sidecar_dir)) {}

  // What the test sets up. An empty answer queue answers nothing (the dialog was cancelled);
  // an empty yes/no queue answers Dismiss.
  app::StateLock lock;
  bool main_window = true;
  std::deque<std::optional<std::filesystem::path>> folder_answers;
  std::deque<std::optional<std::filesystem::path>> save_answers;
  std::deque<shell::DialogAnswer> yes_no_answers;
  // What the page answers when asked; by default there is no page editor to ask.
  std::function<shell::PageAnswer(const std::string& name)> page = [](const std::string&) { return shell::PageAnswer{}; };

  // What the code under test did.
  std::vector<Event> events;
  std::vector<app::SaveDialogOptions> save_dialogs;
  std::vector<Dialog> questions;
  std::vector<Dialog> messages;
  std::vector<int> exits;
  int close_requests = 0;
  std::vector<std::string> urls;
  std::vector<shell::ProcessSpec> processes;
  std::vector<std::string> page_requests;

  app::BackendState snapshot();
  void set_state(app::BackendState state);

  // Where background work runs; by default at once, on the calling thread.
  shell::TaskExecutor* background_executor = &inline_executor_;

  app::StateLock& state() override { return lock; }
  shell::TaskExecutor& background() override { return *background_executor; }
  bool has_main_window() override { return main_window; }
  bool emit_to_main(std::string_view event, std::string_view json_payload) override;
  bool emit_to_main_with_bytes(std::string_view event, std::string_view json_payload, shell::Attachments bytes) override;
  std::optional<std::filesystem::path> pick_folder() override;
  std::optional<std::filesystem::path> pick_save_file(const app::SaveDialogOptions& options) override;
  shell::DialogAnswer ask_yes_no(shell::DialogKind kind, const std::string& title, const std::string& text) override;
  void show_message(shell::DialogKind kind, const std::string& title, const std::string& text) override;
  shell::PageAnswer ask_page(const std::string& name, std::chrono::milliseconds timeout) override;
  void request_exit(int code) override;
  void close_main_window() override;
  void open_url(const std::string& url) override;
  Result<std::filesystem::path, std::string> sidecar_path(const std::string& name) override;
  // Recorded, then run for real by the shell's runner.
  Result<shell::ProcessResult, std::string> run_process(const shell::ProcessSpec& spec) override;

 private:
  InlineExecutor inline_executor_;
  std::filesystem::path sidecar_dir_;
  std::mutex mutex_;
};

struct Answer {
  bool answered = false;
  bool ok = false;
  std::string json;
};

// Dispatches on an inline executor and returns what the command answered.
Answer call(FakeApp& app, const std::string& name, shell::Payload payload, bool* handled = nullptr);

}  // namespace zarvel::testing
