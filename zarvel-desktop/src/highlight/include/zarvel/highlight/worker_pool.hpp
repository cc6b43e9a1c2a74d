#pragma once
// A few threads kept for the life of the process, so that highlighting a large text in parallel
// does not pay for starting threads on every call.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvel::highlight {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::size_t size() const { return threads_.size(); }

  // Runs every task, some on the pool and the rest on the calling thread, and returns when all
  // are done. Tasks must not throw.
  void run_all(const std::vector<std::function<void()>>& tasks);

  // Shared by all highlighting, one thread fewer than the processors (the caller works too).
  static WorkerPool& shared();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zarvel::highlight
