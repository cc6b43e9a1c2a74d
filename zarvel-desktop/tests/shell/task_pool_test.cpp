/*
 * Checks that a TaskPool with three workers runs every spawned task on a worker, keeps going after
 * a task throws, and lets the other tasks run while one blocks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "zarvel/shell/task_pool.hpp"

namespace zarvel::shell {
namespace {

TEST(TaskPool, RunsEveryTaskOnWorkersAndSurvivesThrowingTasks) {
  std::atomic<int> ran{0};
  std::atomic<int> on_worker{0};
  {
    TaskPool pool(3);
    EXPECT_FALSE(pool.on_worker());
    pool.spawn([] { throw std::runtime_error("boom"); });
    // Tasks that block (as dialogs do) must not stop the others.
    std::promise<void> release;
    auto released = release.get_future().share();
    pool.spawn([released] { released.wait(); });
    for (int i = 0; i < 100; ++i) {
      pool.spawn([&] {
        if (pool.on_worker()) ++on_worker;
        ++ran;
      });
    }
    while (ran < 100) std::this_thread::yield();
    // The blocked task is released only after all 100 tasks ran, which shows it never held them
    // up; the pool's scope ends right after.
    release.set_value();
  }
  EXPECT_EQ(ran, 100);
  EXPECT_EQ(on_worker, 100);
}

}  // namespace
}  // namespace zarvel::shell
