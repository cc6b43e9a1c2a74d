/*
 * Keeps the test hook in one atomic function pointer: release on store and acquire on load let the
 * loader's worker threads see a hook once set.
 */
#include "step_hook.hpp"

#include <atomic>

namespace zarvel::ufo::detail {
namespace {

std::atomic<StepHook> installed{nullptr};

}  // namespace

void set_step_hook(StepHook hook) { installed.store(hook, std::memory_order_release); }

bool has_step_hook() { return installed.load(std::memory_order_acquire) != nullptr; }

void reach_step(Step step, std::string_view relative) {
  if (const auto hook = installed.load(std::memory_order_acquire)) hook(step, relative);
}

}  // namespace zarvel::ufo::detail
