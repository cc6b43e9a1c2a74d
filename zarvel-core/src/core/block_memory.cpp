#include "zarvel/core/block_memory.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define ZARVEL_MEMORY_BLOCKS 1
#endif

namespace zarvel::core {

namespace {

constexpr std::size_t kSmallestBlock = std::size_t{64} << 10U;

thread_local BlockMemory* current = nullptr;

#ifdef ZARVEL_MEMORY_BLOCKS

constexpr std::size_t kHugePage = std::size_t{2} << 20U;
// From this size on a block is laid on huge pages (one fault per 2 MB instead of 512); below it
// most of a huge page would hold nothing.
constexpr std::size_t kLargeBlock = std::size_t{1} << 20U;

std::size_t round_up(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// A small-page block's pages are laid in a run at a time, just ahead of use: one call costs about
// half of taking the same pages one fault at a time (measured on a virtual machine where a 4 KB
// fault takes 15-70 us), and pages the build never reaches are never taken, so a block sized
// generously, or a doubled one the build barely enters, adds nothing to the peak. Kernels before
// 5.14 ignore the request.
constexpr std::size_t kPopulateRun = std::size_t{64} << 10U;

void populate([[maybe_unused]] char* from, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  (void)madvise(from, bytes, MADV_POPULATE_WRITE);
#endif
}

// Every block comes from one address range reserved once, so that telling block memory from heap
// memory on release is a comparison. Returned blocks are kept for the next build (their pages are
// already there) up to a limit; beyond it their pages go back to the system.
class Reservation {
 public:
  static Reservation& get() {
    static Reservation reservation;
    return reservation;
  }

  bool contains(const void* data) const noexcept {
    const auto* p = static_cast<const char*>(data);
    return p >= base_ && p < base_ + size_;
  }

  // A block of at least `bytes`, or nullptr; `bytes` becomes its real size.
  char* take(std::size_t& bytes) noexcept {
    const std::size_t unit = bytes >= kLargeBlock ? kHugePage : kSmallestBlock;
    bytes = round_up(bytes, unit);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (auto kept = kept_.lower_bound(bytes); kept != kept_.end()) {
      bytes = kept->first;
      const Kept block = kept->second;
      kept_.erase(kept);
      if (block.resident) resident_bytes_ -= bytes;
      return block.data;
    }
    const std::size_t start = round_up(used_, unit);
    if (base_ == nullptr || start > size_ || size_ - start < bytes) return nullptr;
    char* block = base_ + start;
    if (mprotect(block, bytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
    if (unit == kHugePage) (void)madvise(block, bytes, MADV_HUGEPAGE);
    used_ = start + bytes;
    return block;
  }

  void give_back(char* block, std::size_t bytes) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    const bool resident = resident_bytes_ + bytes <= kKeepResident;
    if (resident) {
      resident_bytes_ += bytes;
    } else {
      (void)madvise(block, bytes, MADV_DONTNEED);
    }
    kept_.emplace(bytes, Kept{block, resident});
  }

 private:
  static constexpr std::size_t kKeepResident = std::size_t{64} << 20U;
  struct Kept {
    char* data;
    bool resident;
  };

  Reservation() {
    // Address space only: nothing is committed until a block is taken. A 32-bit process has
    // 4 GiB of it in all, so there the range is far smaller (sizes reckoned in 64 bits).
    constexpr bool kWide = sizeof(void*) >= 8;
    constexpr auto kLargest = static_cast<std::size_t>(kWide ? std::uint64_t{64} << 30U : std::uint64_t{1} << 30U);
    constexpr auto kSmallest = static_cast<std::size_t>(kWide ? std::uint64_t{1} << 30U : std::uint64_t{64} << 20U);
    for (std::size_t size = kLargest; size >= kSmallest; size /= 4) {
      void* range = mmap(nullptr, size + kHugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (range == MAP_FAILED) continue;
      const auto start = reinterpret_cast<std::uintptr_t>(range);
      base_ = reinterpret_cast<char*>(round_up(start, kHugePage));
      size_ = size;
      return;
    }
  }

  char* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
  std::size_t resident_bytes_ = 0;
  std::multimap<std::size_t, Kept> kept_;
  std::mutex mutex_;
};

#endif

void* heap_allocate(std::size_t bytes, std::size_t align) {
  if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(bytes, std::align_val_t(align));
  return ::operator new(bytes);
}

}  // namespace

// Blocks double in size, so a few dozen places cover any address space.
BlockMemory::BlockMemory(std::size_t expected) : next_size_(std::max(expected, kSmallestBlock)) { blocks_.reserve(40); }

BlockMemory::~BlockMemory() {
#ifdef ZARVEL_MEMORY_BLOCKS
  for (const Block& block : blocks_) Reservation::get().give_back(block.data, block.size);
#endif
}

bool BlockMemory::add_block([[maybe_unused]] std::size_t at_least) noexcept {
#ifdef ZARVEL_MEMORY_BLOCKS
  std::size_t size = std::max(next_size_, at_least);
  const bool huge_pages = size >= kLargeBlock;  // as take() decides, before it rounds the size up
  char* block = Reservation::get().take(size);
  if (block == nullptr) return false;
  blocks_.push_back({block, size});  // within the capacity reserved at construction
  next_ = block;
  end_ = block + size;
  laid_in_ = huge_pages ? end_ : block;
  next_size_ = size * 2;
  return true;
#else
  return false;
#endif
}

void* BlockMemory::allocate(std::size_t bytes, std::size_t align) noexcept {
  auto at = reinterpret_cast<std::uintptr_t>(next_);
  at = (at + align - 1) & ~(std::uintptr_t{align} - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(end_);
  // Compared as room left: `at + bytes` can wrap in a 32-bit address space.
  if (next_ == nullptr || at > end || bytes > end - at) {
    if (blocks_.size() == blocks_.capacity()) return nullptr;
    if (!add_block(bytes + align)) return nullptr;
    at = (reinterpret_cast<std::uintptr_t>(next_) + align - 1) & ~(std::uintptr_t{align} - 1);
  }
  next_ = reinterpret_cast<char*>(at + bytes);
  if (next_ > laid_in_) lay_in();
  return reinterpret_cast<void*>(at);
}

void BlockMemory::lay_in() noexcept {
#ifdef ZARVEL_MEMORY_BLOCKS
  const std::size_t ahead = std::min<std::size_t>(round_up(static_cast<std::size_t>(next_ - laid_in_), kPopulateRun),
                                                  static_cast<std::size_t>(end_ - laid_in_));
  populate(laid_in_, ahead);
  laid_in_ += ahead;
#else
  laid_in_ = end_;
#endif
}

void BlockMemory::keep(std::unique_ptr<BlockMemory> other) noexcept {
  if (!other) return;
  other->kept_.swap(kept_);
  kept_ = std::move(other);
}

BlockMemory::Use::Use(BlockMemory& memory) : previous_(current) { current = &memory; }

BlockMemory::Use::~Use() { current = previous_; }

namespace block_memory {

void* allocate(std::size_t bytes, std::size_t align) {
  if (current != nullptr) {
    if (void* data = current->allocate(bytes, align)) return data;
  }
  return heap_allocate(bytes, align);
}

void deallocate(void* data, [[maybe_unused]] std::size_t bytes, std::size_t align) noexcept {
#ifdef ZARVEL_MEMORY_BLOCKS
  if (Reservation::get().contains(data)) return;
#endif
  if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
    ::operator delete(data, std::align_val_t(align));
  } else {
    ::operator delete(data);
  }
}

}  // namespace block_memory

}  // namespace zarvel::core
