/*
 * Routes each page invocation by its command's lane and sees to it that every call is answered.
 * dispatch_command moves the invocation into a shared pointer captured by the task. run_task reads
 * the arguments, runs the body and answers. OrderedLane runs InOrder commands one after another:
 * post queues the task and starts at most one drain at a time on the executor.
 */
#include "zarvel/commands/dispatch.hpp"

#include <cstdio>
#include <utility>

#include "zarvel/commands/protocol.hpp"
#include "zarvel/shell/failure_text.hpp"

namespace zarvel::app {
namespace {

std::string failed_text(const shell::Invocation& call) {
  return error_json("command " + call.command + " failed: " + shell::current_failure_text());
}

void answer(shell::Invocation& call, Reply reply) {
  // Bytes travel only through respond_with_bytes. Without that responder the JSON answer goes
  // through respond without them, and with neither responder nothing is sent.
  if (!reply.bytes.empty() && call.respond_with_bytes) {
    call.respond_with_bytes(std::move(reply.json), std::move(reply.bytes));
  } else if (call.respond) {
    call.respond(reply.ok, std::move(reply.json));
  }
}

void run_task(AppHandle& app, const CommandSpec& command, shell::Invocation& call) {
  Reply reply;
  try {
    ArgReader args(call.command, call.payload, call.answer_form);
    reply = command.run(app, args);
  } catch (...) {
    // A body that throws must still answer, or the page's request would hang forever.
    reply = {false, failed_text(call)};
  }
  try {
    answer(call, std::move(reply));
  } catch (...) {
    // An answer too big for the memory left: the page still hears that the command failed.
    if (call.respond) call.respond(false, failed_text(call));
  }
}

}  // namespace

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

void OrderedLane::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
    // A drain already queued or running will pick this task up; starting a second one would break
    // the order.
    if (draining_) return;
    draining_ = true;
  }
  // shared_from_this keeps the lane alive until drain returns, so the lane must be owned by a
  // shared_ptr, as content_lane_ is.
  executor_.spawn([self = shared_from_this()] { self->drain(); });
}

void OrderedLane::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        // The flag is cleared under the same lock as the empty check, so a post arriving
        // afterwards sees false and starts a new drain; no task is stranded.
        draining_ = false;
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // A task that throws must not stop the lane: every later one would wait forever.
    try {
      task();
    } catch (...) {
      std::fprintf(stderr, "\u274C A queued command failed: %s\n", shell::current_failure_text().c_str());
    }
  }
}

CommandDispatcher::CommandDispatcher(AppHandle& app, shell::TaskExecutor& executor, shell::TaskExecutor& compile_lane)
    : app_(app), executor_(executor), compile_lane_(compile_lane), content_lane_(std::make_shared<OrderedLane>(executor)) {}

bool CommandDispatcher::dispatch_command(shell::Invocation call) {
  const CommandSpec* command = find_command(call.command);
  // An unknown name returns false with nothing queued and no answer sent.
  if (command == nullptr) return false;
  // The task holds app by reference, so the AppHandle must outlive every queued task.
  auto task = [&app = app_, command, call = std::make_shared<shell::Invocation>(std::move(call))] {
    run_task(app, *command, *call);
  };
  switch (command->lane) {
    case Lane::InOrder: content_lane_->post(std::move(task)); break;
    case Lane::Compile: compile_lane_.spawn(std::move(task)); break;
    case Lane::Worker: executor_.spawn(std::move(task)); break;
  }
  return true;
}

}  // namespace zarvel::app
