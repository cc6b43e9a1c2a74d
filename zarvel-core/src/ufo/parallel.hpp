#pragma once
// Spreads independent per-glyph work (parsing or writing glif files) over the cores.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace zarvel::ufo::detail {

// Cores this process may run on: hardware_concurrency counts the machine's, even when the
// process is confined to fewer (taskset, a container's CPU set), and threads beyond them
// only contend.
inline std::size_t usable_cores() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Threads worth giving to a font's per-glyph work. Its files are all created in, or read from,
// one folder per layer, and the system serializes much of that (each new name takes the folder's
// lock): past four threads the rest mostly wait in the system, spinning. On eight cores a save of
// 2,000 glyphs took as long with eight threads as with four and half again the CPU time; a load
// took a fifth more.
inline std::size_t worker_threads() {
  constexpr std::size_t kMostWorkers = 4;
  return std::min(usable_cores(), kMostWorkers);
}

// Calls fn(i) for every i below `count`, from several threads when the work is large enough
// to repay them: one per worker thread, or up to `waiting_threads` for work that mostly waits
// on the disk (flushing), where more requests in flight let it serve them together. An
// exception thrown by fn (out of memory, say) stops the remaining work and is thrown again in
// the calling thread once every worker has ended.
template <class F>
void parallel_for(std::size_t count, F&& fn, std::size_t waiting_threads = 0) {
  constexpr std::size_t kItemsPerThread = 64;
  const std::size_t cores = waiting_threads > 0 ? std::max(usable_cores(), waiting_threads) : worker_threads();
  const std::size_t threads = std::min(cores, count / (waiting_threads > 0 ? 1 : kItemsPerThread));
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) fn(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto work = [&]() noexcept {
    // Waiting work goes one item at a time, or a few slow items would queue up behind one thread.
    const std::size_t batch = waiting_threads > 0 ? 1 : 16;
    try {
      for (std::size_t start; (start = next.fetch_add(batch)) < count;) {
        for (std::size_t i = start; i < std::min(count, start + batch); ++i) fn(i);
      }
    } catch (...) {
      next.store(count);
      const std::lock_guard lock(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: this one does the rest
    }
  }
  work();
  for (auto& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

// Runs `side` on a thread of its own (or first, here, when no thread can be had) while `main`
// runs on the calling thread. Once both have ended, an exception of either is thrown again,
// the side's first.
template <class Side, class Main>
void run_beside(Side&& side, Main&& main) {
  std::exception_ptr side_failure;
  const auto run_side = [&]() noexcept {
    try {
      side();
    } catch (...) {
      side_failure = std::current_exception();
    }
  };
  std::thread thread;
  try {
    thread = std::thread(run_side);
  } catch (const std::system_error&) {
    run_side();
  }
  std::exception_ptr main_failure;
  try {
    main();
  } catch (...) {
    main_failure = std::current_exception();
  }
  if (thread.joinable()) thread.join();
  if (side_failure) std::rethrow_exception(side_failure);
  if (main_failure) std::rethrow_exception(main_failure);
}

}  // namespace zarvel::ufo::detail
