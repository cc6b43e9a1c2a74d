#pragma once
#include <cstdint>

namespace zarvel::ufo::detail {

// A file system time stamp (timespec, statx_timestamp) in nanoseconds, as the load and the save
// compare them.
template <class Stamp>
std::int64_t stamp_ns(const Stamp& stamp) {
  return static_cast<std::int64_t>(stamp.tv_sec) * 1000000000 + static_cast<std::int64_t>(stamp.tv_nsec);
}

}  // namespace zarvel::ufo::detail
