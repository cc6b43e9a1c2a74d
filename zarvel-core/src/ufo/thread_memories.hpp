#pragma once
// Block memory for values built on several threads at once: each thread bumps through a memory of
// its own, and the model keeps them all once it is built.
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "zarvel/core/block_memory.hpp"

namespace zarvel::ufo::detail {

class ThreadMemories {
 public:
  // The calling thread's memory, made on its first call with `expected` bytes in view.
  core::BlockMemory& for_this_thread(std::size_t expected) {
    const auto self = std::this_thread::get_id();
    const std::lock_guard lock(mutex_);
    for (auto& [thread, memory] : memories_) {
      if (thread == self) return *memory;
    }
    memories_.emplace_back(self, std::make_unique<core::BlockMemory>(expected));
    return *memories_.back().second;
  }

  // One memory that keeps all the others; nothing when no thread took one.
  std::unique_ptr<core::BlockMemory> release() noexcept {
    const std::lock_guard lock(mutex_);
    if (memories_.empty()) return nullptr;
    auto first = std::move(memories_.front().second);
    for (std::size_t i = 1; i < memories_.size(); ++i) first->keep(std::move(memories_[i].second));
    memories_.clear();
    return first;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::thread::id, std::unique_ptr<core::BlockMemory>>> memories_;
};

}  // namespace zarvel::ufo::detail
