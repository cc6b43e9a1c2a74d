/*
 * Runs queued callables on a fixed set of worker threads, all started together on the first spawn.
 * spawn appends a task under the mutex and wakes one worker. Each worker waits on the condition
 * variable, takes tasks from the front and logs anything they throw to stderr. The destructor sets
 * the stop flag and joins every worker, and workers empty the queue before they leave.
 */
#include "zarvel/shell/task_pool.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace zarvel::shell {

TaskPool::TaskPool(std::size_t threads)
    : size_(threads != 0 ? threads : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 16)) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
    // Tasks may block on dialogs, so keep all threads available from the first task on.
    if (workers_.empty()) {
      for (std::size_t i = 0; i < size_; ++i) workers_.emplace_back([this] { work(); });
    }
  }
  wake_.notify_one();
}

bool TaskPool::on_worker() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto self = std::this_thread::get_id();
  return std::any_of(workers_.begin(), workers_.end(), [&](const std::thread& t) { return t.get_id() == self; });
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // This is reached with an empty queue only once stopping is set, so tasks queued before
      // destruction still run.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "task failed\n");
    }
  }
}

}  // namespace zarvel::shell
