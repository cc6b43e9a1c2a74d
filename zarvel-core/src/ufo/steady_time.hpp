#pragma once
#include <chrono>
#include <cstdint>

namespace zarvel::ufo::detail {

// The steady clock in nanoseconds, as FileSeen keeps it.
inline std::int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace zarvel::ufo::detail
