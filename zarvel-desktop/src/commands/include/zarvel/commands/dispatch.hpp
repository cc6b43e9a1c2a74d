#pragma once
// Routes page commands by name to their bodies, each as a task of its own.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/commands/args.hpp"

namespace zarvel::app {

// Answers the page's pending request. `ok` true fulfils it with `json` (the value as JSON
// text); false rejects it with `json` (the error value, a JSON string for our commands).
// Called exactly once, from whichever thread ran the task.
using CommandResponder = std::function<void(bool ok, std::string json)>;
// Fulfils it with `json` and the raw bytes its markers name, in place of CommandResponder.
using CommandBytesResponder = std::function<void(std::string json, ByteAttachments bytes)>;

// One page request as the shell hands it over. Without respond_with_bytes, an answer's bytes
// are left out and only their markers go.
struct CommandCall {
  std::string name;
  CommandPayload payload;
  CommandResponder respond;
  CommandBytesResponder respond_with_bytes = {};
  std::string answer_form = {};  // see shell::Invocation
};

// Where command tasks run. The shell supplies its worker pool; tests may run tasks inline.
class TaskExecutor {
 public:
  virtual ~TaskExecutor() = default;
  virtual void spawn(std::function<void()> task) = 0;
};

// Runs its tasks one after another in the order they were posted, on the executor.
class OrderedLane : public std::enable_shared_from_this<OrderedLane> {
 public:
  explicit OrderedLane(TaskExecutor& executor) : executor_(executor) {}
  void post(std::function<void()> task);

 private:
  void drain();

  TaskExecutor& executor_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool draining_ = false;
};

// The text with which the shell rejects a request whose name no command answers.
std::string command_not_found_text(std::string_view name);

class CommandDispatcher {
 public:
  // Compiles and exports run on `compile_lane`, so a compiler that takes its time never holds up
  // saving or closing on `executor`.
  CommandDispatcher(AppHandle& app, TaskExecutor& executor, TaskExecutor& compile_lane);

  // On the event-loop thread. True when the name is one of the protocol's commands: the command
  // now runs as a task on its lane and answers through the call's responder. False otherwise; the call
  // is dropped unanswered and the caller rejects it with command_not_found_text.
  // Successive update_fea_content calls are applied in the order they arrive here.
  bool dispatch_command(CommandCall call);

 private:
  AppHandle& app_;
  TaskExecutor& executor_;
  TaskExecutor& compile_lane_;
  std::shared_ptr<OrderedLane> content_lane_;
};

}  // namespace zarvel::app
