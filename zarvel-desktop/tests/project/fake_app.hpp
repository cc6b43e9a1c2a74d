#pragma once
// An AppHandle without a display: dialogs answer from queues the test fills, and everything
// the program asks of the window is recorded.
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zarvel/commands/app_handle.hpp"

namespace zarvel::testing {

class FakeApp : public app::AppHandle {
 public:
  struct Event {
    std::string name;
    std::string payload;
  };
  struct Question {
    app::MessageKind kind;
    std::string title;
    std::string text;
  };

  // Shared backend state; tests poison it to check how callers behave when the state cannot be
  // read.
  app::StateLock lock;
  // When false, emit_to_main refuses every event and records nothing.
  bool main_window = true;
  // Each pick_folder call takes the front entry; a queued nullopt stands for a cancelled picker,
  // and an empty queue also cancels.
  std::deque<std::optional<std::filesystem::path>> folder_answers;
  // Used by pick_save_file the same way: a queued nullopt cancels the save dialog.
  std::deque<std::optional<std::filesystem::path>> save_answers;
  std::deque<app::Choice> yes_no_answers;  // an empty queue answers Dismissed

  // Events in the order they were sent, each with its JSON text unparsed.
  std::vector<Event> events;
  std::vector<app::SaveDialogOptions> save_dialogs;
  std::vector<Question> questions;
  // Filled by show_message, kept apart from questions so a test can tell asked dialogs from
  // notices.
  std::vector<Question> messages;
  // One entry per request_exit call, holding its exit code; the process never exits.
  std::vector<int> exits;
  int close_requests = 0;
  std::vector<std::string> urls;

  // Copies the state out under the lock; when the lock hands back nothing, as a poisoned lock
  // does, a default BackendState is returned.
  app::BackendState snapshot() {
    auto guard = lock.lock();
    return guard ? **guard : app::BackendState{};
  }
  void set_state(app::BackendState state) { **lock.lock() = std::move(state); }

  app::StateLock& state() override { return lock; }
  bool has_main_window() override { return main_window; }
  // Returns false without a window so callers can see the event was not delivered; the push
  // happens under mutex_.
  bool emit_to_main(std::string_view event, std::string_view json_payload) override {
    if (!main_window) return false;
    std::lock_guard<std::mutex> g(mutex_);
    events.push_back({std::string(event), std::string(json_payload)});
    return true;
  }
  // Nothing here sends bytes.
  bool emit_to_main_with_bytes(std::string_view event, std::string_view json_payload, app::ByteAttachments) override {
    // Attachments are dropped, so byte events are recorded like plain ones.
    return emit_to_main(event, json_payload);
  }
  std::optional<std::filesystem::path> pick_folder() override { return next(folder_answers); }
  std::optional<std::filesystem::path> pick_save_file(const app::SaveDialogOptions& options) override {
    save_dialogs.push_back(options);
    return next(save_answers);
  }
  app::Choice ask_yes_no(app::MessageKind kind, const std::string& title, const std::string& text) override {
    questions.push_back({kind, title, text});
    // An answer from the queue, or Dismissed once the queue is empty.
    return next(yes_no_answers).value_or(app::Choice::Dismissed);
  }
  void show_message(app::MessageKind kind, const std::string& title, const std::string& text) override {
    messages.push_back({kind, title, text});
  }
  void request_exit(int code) override { exits.push_back(code); }
  void close_main_window() override { ++close_requests; }
  void open_url(const std::string& url) override { urls.push_back(url); }
  // Always an error, so code that needs a helper binary takes its failure path.
  Result<std::filesystem::path, std::string> sidecar_path(const std::string&) override {
    return Err(std::string("no side-car in tests"));
  }
  Result<app::ProcessOutput, std::string> run_process(const app::ProcessCommand&) override {
    return Err(std::string("no processes in tests"));
  }

 private:
  // For queues that already hold optionals: the front entry is returned as it is, so a queued
  // nullopt reads exactly like an empty queue. This overload is the more specialised one and wins
  // over the one below for those queues.
  template <class T>
  static std::optional<T> next(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
  // For queues of plain values, such as the yes/no answers: the front value is wrapped, and an
  // empty queue gives nullopt.
  template <class T>
  static std::optional<T> next(std::deque<T>& answers) {
    if (answers.empty()) return std::nullopt;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
  // Guards only the events vector; the other recorders are appended without it.
  std::mutex mutex_;
};

}  // namespace zarvel::testing
