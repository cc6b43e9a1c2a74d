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

namespace zarvel::ufo::detail {

// Calls fn(i) for every i below `count`, from several threads when the work is large enough
// to repay them. An exception thrown by fn (out of memory, say) stops the remaining work
// and is thrown again in the calling thread once every worker has ended.
template <class F>
void parallel_for(std::size_t count, F&& fn) {
  constexpr std::size_t kItemsPerThread = 64;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min(cores, count / kItemsPerThread);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) fn(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto work = [&]() noexcept {
    constexpr std::size_t kBatch = 16;
    try {
      for (std::size_t start; (start = next.fetch_add(kBatch)) < count;) {
        for (std::size_t i = start; i < std::min(count, start + kBatch); ++i) fn(i);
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

}  // namespace zarvel::ufo::detail
