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
#include "zarvel/shell/invocation.hpp"
#include "zarvel/shell/task_pool.hpp"

namespace zarvel::app {

// Runs its tasks one after another in the order they were posted, on the executor.
class OrderedLane : public std::enable_shared_from_this<OrderedLane> {
 public:
  explicit OrderedLane(shell::TaskExecutor& executor) : executor_(executor) {}
  void post(std::function<void()> task);

 private:
  void drain();

  shell::TaskExecutor& executor_;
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
  CommandDispatcher(AppHandle& app, shell::TaskExecutor& executor, shell::TaskExecutor& compile_lane);

  // On the event-loop thread. True when the name is one of the protocol's commands: the command
  // now runs as a task on its lane and answers through the call's responder. False otherwise; the call
  // is dropped unanswered and the caller rejects it with command_not_found_text.
  // Successive update_fea_content calls are applied in the order they arrive here.
  bool dispatch_command(shell::Invocation call);

 private:
  AppHandle& app_;
  shell::TaskExecutor& executor_;
  shell::TaskExecutor& compile_lane_;
  std::shared_ptr<OrderedLane> content_lane_;
};

}  // namespace zarvel::app
