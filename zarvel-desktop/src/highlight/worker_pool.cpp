#include "zarvel/highlight/worker_pool.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

namespace zarvel::highlight {

WorkerPool::WorkerPool(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads; the callers do the rest
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

void WorkerPool::run_all(const std::vector<std::function<void()>>& tasks) {
  // Each task is claimed once, by a pool thread or by the caller, whichever comes first: a busy
  // pool (other calls at the same time) never leaves this call waiting on work nobody runs.
  // Queued entries may outlive the call, so they only touch the shared claim record until they
  // win a claim, which cannot happen after the call has returned.
  struct Claims {
    explicit Claims(std::size_t n) : taken(n) {}
    std::vector<std::atomic<bool>> taken;
    std::mutex mutex;
    std::condition_variable done;
    std::size_t remaining = 0;
  };
  auto claims = std::make_shared<Claims>(tasks.size());
  claims->remaining = tasks.size();
  auto attempt = [claims, &tasks](std::size_t i) {
    if (claims->taken[i].exchange(true)) return;
    tasks[i]();
    const std::lock_guard lock(claims->mutex);
    if (--claims->remaining == 0) claims->done.notify_all();
  };
  if (!threads_.empty()) {
    {
      const std::lock_guard lock(mutex_);
      for (std::size_t i = 1; i < tasks.size(); ++i) queue_.emplace_back([attempt, i] { attempt(i); });
    }
    wake_.notify_all();
  }
  for (std::size_t i = 0; i < tasks.size(); ++i) attempt(i);
  std::unique_lock lock(claims->mutex);
  claims->done.wait(lock, [&] { return claims->remaining == 0; });
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool(std::max(1U, std::thread::hardware_concurrency()) - 1);
  return pool;
}

}  // namespace zarvel::highlight
