#pragma once
// Stage marks for the benchmarks (bench/preview): when the environment names a file in
// ZARVEL_TIMING_MARKS, each mark appends "<name> <wall-clock milliseconds>" to it, on the clock
// that the page's performance.timeOrigin uses. Otherwise a mark costs one test of a flag.
#include <string_view>

namespace zarvel::shell {

inline constexpr const char* kTimingMarksVariable = "ZARVEL_TIMING_MARKS";

// Callable from any thread.
void timing_mark(std::string_view name) noexcept;

}  // namespace zarvel::shell
