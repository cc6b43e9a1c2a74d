#pragma once
// Worker threads for command and menu tasks, so the event-loop thread never waits on them.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvel::shell {

// Where tasks run: a pool of workers, or in tests the calling thread itself.
class TaskExecutor {
 public:
  virtual ~TaskExecutor() = default;
  virtual void spawn(std::function<void()> task) = 0;
};

class TaskPool : public TaskExecutor {
 public:
  // Threads start on the first spawn. `threads` 0 picks from the processor count.
  explicit TaskPool(std::size_t threads = 0);
  ~TaskPool() override;  // finishes the queued tasks, then joins
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task) override;
  // True on one of this pool's workers (dialog calls use it to refuse blocking the wrong thread).
  [[nodiscard]] bool on_worker() const;

 private:
  void work();

  std::size_t size_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

}  // namespace zarvel::shell
