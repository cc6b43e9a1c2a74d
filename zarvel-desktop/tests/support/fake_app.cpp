/*
 * Implements FakeApp, the windowless application handle used by tests. Dialogs pop answers from
 * queues the test fills, window requests are appended to public record lists, and processes are
 * recorded and then really run. One mutex serialises access to the queues and records. call runs a
 * command through a dispatcher on an inline executor and captures its reply.
 */
#include "zarvel/testing/fake_app.hpp"

#include <utility>

#include "zarvel/shell/process_runner.hpp"

namespace zarvel::testing {
namespace {

template <class T>
std::optional<T> next(std::deque<T>& answers) {
  // An empty queue gives nullopt, which callers turn into a cancelled dialog or into Dismiss.
  if (answers.empty()) return std::nullopt;
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

app::BackendState FakeApp::snapshot() {
  auto guard = lock.lock();
  // When the lock yields no guard, a default BackendState is returned instead.
  return guard ? **guard : app::BackendState{};
}

void FakeApp::set_state(app::BackendState state) { **lock.lock() = std::move(state); }

bool FakeApp::emit_to_main(std::string_view event, std::string_view json_payload) {
  // Without a main window the event is dropped and false is returned, before the mutex is taken.
  if (!main_window) return false;
  std::lock_guard<std::mutex> g(mutex_);
  events.push_back({std::string(event), std::string(json_payload)});
  return true;
}

bool FakeApp::emit_to_main_with_bytes(std::string_view event, std::string_view json_payload, shell::Attachments bytes) {
  if (!main_window) return false;
  std::lock_guard<std::mutex> g(mutex_);
  events.push_back({std::string(event), std::string(json_payload), std::move(bytes)});
  return true;
}

std::optional<std::filesystem::path> FakeApp::pick_folder() {
  std::lock_guard<std::mutex> g(mutex_);
  // An empty queue and a queued nullopt both mean the dialog was cancelled, because value_or
  // flattens the two levels of optional.
  return next(folder_answers).value_or(std::nullopt);
}

std::optional<std::filesystem::path> FakeApp::pick_save_file(const app::SaveDialogOptions& options) {
  std::lock_guard<std::mutex> g(mutex_);
  save_dialogs.push_back(options);
  return next(save_answers).value_or(std::nullopt);
}

shell::DialogAnswer FakeApp::ask_yes_no(shell::DialogKind kind, const std::string& title, const std::string& text) {
  std::lock_guard<std::mutex> g(mutex_);
  questions.push_back({kind, title, text});
  return next(yes_no_answers).value_or(shell::DialogAnswer::Dismiss);
}

void FakeApp::show_message(shell::DialogKind kind, const std::string& title, const std::string& text) {
  std::lock_guard<std::mutex> g(mutex_);
  messages.push_back({kind, title, text});
}

shell::PageAnswer FakeApp::ask_page(const std::string& name, std::chrono::milliseconds /*timeout*/) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    page_requests.push_back(name);
  }
  // The page callback runs after the lock is released, so it may call back into FakeApp without
  // deadlocking on the non-recursive mutex.
  return page(name);
}

void FakeApp::request_exit(int code) {
  std::lock_guard<std::mutex> g(mutex_);
  exits.push_back(code);
}

void FakeApp::close_main_window() {
  std::lock_guard<std::mutex> g(mutex_);
  ++close_requests;
}

void FakeApp::open_url(const std::string& url) {
  std::lock_guard<std::mutex> g(mutex_);
  urls.push_back(url);
}

Result<std::filesystem::path, std::string> FakeApp::sidecar_path(const std::string& name) {
  // If no folder was given at construction, the lookup fails the way it does when the executable's
  // folder is unknown.
  if (sidecar_dir_.empty()) return Err(std::string("cannot determine the executable's folder"));
  return sidecar_dir_ / name;
}

Result<shell::ProcessResult, std::string> FakeApp::run_process(const shell::ProcessSpec& spec) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    processes.push_back(spec);
  }
  // The process runs after the lock is released, so other calls are not held up for as long as it
  // runs.
  return shell::run_process(spec);
}

Answer call(FakeApp& app, const std::string& name, shell::Payload payload, bool* handled) {
  InlineExecutor executor;
  app::CommandDispatcher dispatcher(app, executor, executor);
  Answer answer;
  // With the inline executor the reply can arrive before dispatch returns. If it never comes,
  // answered stays false.
  const bool taken = dispatcher.dispatch_command({name, std::move(payload), [&](bool ok, std::string json) {
                                                    answer = {true, ok, std::move(json)};
                                                  }});
  if (handled != nullptr) *handled = taken;
  return answer;
}

}  // namespace zarvel::testing
