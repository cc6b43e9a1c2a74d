#include "zarvel/highlight/large_buffer.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zarvel::highlight {

namespace {
// Below this, a huge page would hold more than the buffer needs.
constexpr std::size_t kLarge = std::size_t{4} << 20U;
constexpr std::uintptr_t kPage = 4096;
}  // namespace

void reserve_large(std::string& buffer, std::size_t bytes) {
  buffer.reserve(bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (buffer.capacity() < kLarge) return;
  // Whole pages inside the buffer only; the advice never reaches memory the buffer does not own.
  const auto begin = (reinterpret_cast<std::uintptr_t>(buffer.data()) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(buffer.data()) + buffer.capacity()) & ~(kPage - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace zarvel::highlight
