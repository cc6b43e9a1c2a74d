/*
 * Supplies test doubles for the command layer. FakeApp implements AppHandle around a real
 * StateLock: its window, dialog and process operations answer empty, dismissed or with an error,
 * and it records the exit codes it is asked for. InlineExecutor runs each spawned task on the
 * caller's thread, while ThreadExecutor runs tasks on a fixed set of worker threads so they can
 * overlap. call puts a FakeApp behind a CommandDispatcher that uses an inline executor, so the
 * command's reply has been captured by the time call returns.
 */
#pragma once
// An AppHandle without a window: records exit requests and emitted events.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/commands/dispatch.hpp"

namespace zarvel::app::testing {

class FakeApp : public AppHandle {
 public:
  StateLock& state() override { return state_; }
  bool has_main_window() override { return false; }
  bool emit_to_main(std::string_view, std::string_view) override { return false; }
  bool emit_to_main_with_bytes(std::string_view, std::string_view, ByteAttachments) override { return false; }
  std::optional<std::filesystem::path> pick_folder() override { return std::nullopt; }
  std::optional<std::filesystem::path> pick_save_file(const SaveDialogOptions&) override { return std::nullopt; }
  Choice ask_yes_no(MessageKind, const std::string&, const std::string&) override { return Choice::Dismissed; }
  void show_message(MessageKind, const std::string&, const std::string&) override {}
  // Records the code instead of exiting, so tests can check which exits were requested.
  void request_exit(int code) override { exit_codes.push_back(code); }
  void close_main_window() override {}
  void open_url(const std::string&) override {}
  // Both of these fail with the text none, so any command that needs a helper binary or a child
  // process fails against this fake.
  Result<std::filesystem::path, std::string> sidecar_path(const std::string&) override { return Err(std::string("none")); }
  Result<ProcessOutput, std::string> run_process(const ProcessCommand&) override { return Err(std::string("none")); }

  std::vector<int> exit_codes;

 private:
  StateLock state_;
};

class InlineExecutor : public TaskExecutor {
 public:
  // Running the task before spawn returns makes background work finish synchronously.
  void spawn(std::function<void()> task) override { task(); }
};

// A few real threads, so tasks genuinely overlap.
class ThreadExecutor : public TaskExecutor {
 public:
  // Starts the requested number of workers at once; each one loops in work until shutdown.
  explicit ThreadExecutor(int threads) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  }
  // stopping_ is set under the lock before notify_all, so no waiting worker misses the wake-up.
  // Workers still drain queued tasks before they exit, and join waits for them.
  ~ThreadExecutor() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
  }
  void spawn(std::function<void()> task) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate makes a spurious wake-up go back to waiting.
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Reached only when stopping_ is set and nothing is queued, so tasks queued before
        // shutdown still run.
        if (queue_.empty()) return;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs outside the lock, so a long task blocks neither spawn nor the other workers.
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// answered stays false if the command never calls its reply callback; ok and json are that
// callback's arguments.
struct Answer {
  bool answered = false;
  bool ok = false;
  std::string json;
};

// Dispatches on an inline executor and returns what the command answered.
inline Answer call(FakeApp& app, const std::string& name, CommandPayload payload, bool* handled = nullptr) {
  InlineExecutor executor;
  CommandDispatcher dispatcher(app, executor, executor);
  Answer answer;
  // The same inline executor fills both executor slots, so work spawned on either runs inside
  // dispatch_command and answer is set before the return.
  bool h = dispatcher.dispatch_command({name, std::move(payload), [&](bool ok, std::string json) {
                                          answer = {true, ok, std::move(json)};
                                        }});
  // handled gets dispatch_command's return value only when the caller supplies a place for it.
  if (handled != nullptr) *handled = h;
  return answer;
}

}  // namespace zarvel::app::testing
