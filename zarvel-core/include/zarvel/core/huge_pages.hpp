#pragma once
// Buffers of many megabytes written once into fresh memory are faulted in page by page, and on a
// virtual machine each fault can cost tens of microseconds. Where the system offers them, huge
// pages turn thousands of faults into a few. A hint only: the memory and its content are untouched.
#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zarvel::core {

// Asks for huge pages on the whole pages inside [data, data + bytes) when that is large.
inline void advise_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kLarge = std::size_t{4} << 20U;  // below this a huge page holds more than asked
  constexpr std::uintptr_t kPage = 4096;
  if (bytes < kLarge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace zarvel::core
