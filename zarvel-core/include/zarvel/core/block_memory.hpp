#pragma once
// Memory for large models built in one go (a parsed feature file, a loaded font). Built value by
// value from the heap, each fresh 4 KB page costs a fault, and on a virtual machine the faults can
// outweigh the work. So a build hands its values out of a few large blocks of its own
// (BlockMemory, on huge pages where the system has them) that go back all at once with the model.
// Outside a build the same containers use the ordinary heap, so copies and hand-built values own
// themselves as before.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zarvel::core {

// Bump allocation from blocks of one reserved range; one thread at a time, so a model built by
// several threads takes one each.
class BlockMemory {
 public:
  // `expected`: about how many bytes the model will take (more only means another block).
  explicit BlockMemory(std::size_t expected);
  ~BlockMemory();
  BlockMemory(const BlockMemory&) = delete;
  BlockMemory& operator=(const BlockMemory&) = delete;

  // Values built on this thread while a Use lives come out of `memory`.
  class Use {
   public:
    explicit Use(BlockMemory& memory);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    BlockMemory* previous_;
  };

  // nullptr when no block can be had (then the heap serves).
  void* allocate(std::size_t bytes, std::size_t align) noexcept;

  // Keeps `other` (another thread's part of the same model) for as long as this memory lives.
  void keep(std::unique_ptr<BlockMemory> other) noexcept;

 private:
  struct Block {
    char* data;
    std::size_t size;
  };
  bool add_block(std::size_t at_least) noexcept;
  void lay_in() noexcept;  // the pages up to next_, and a run beyond

  std::vector<Block> blocks_;
  std::size_t next_size_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  char* laid_in_ = nullptr;  // pages before this are in place
  std::unique_ptr<BlockMemory> kept_;  // a chain, one per thread that built the model
};

// A hold on a model's memory. The memory must outlive every value in it, also across assignment:
// a model moved into another swaps holds with it (the source, which goes later, takes the old
// memory along), and a model copied into another keeps its own, since assignment reuses the
// target's containers. A copy's new values come from the heap, so a fresh copy holds nothing.
class MemoryHold {
 public:
  MemoryHold() = default;
  explicit MemoryHold(std::unique_ptr<BlockMemory> memory) noexcept : memory_(std::move(memory)) {}
  MemoryHold(const MemoryHold& /*other*/) noexcept {}
  MemoryHold(MemoryHold&&) noexcept = default;
  MemoryHold& operator=(const MemoryHold& /*other*/) noexcept { return *this; }
  MemoryHold& operator=(MemoryHold&& other) noexcept {
    memory_.swap(other.memory_);
    return *this;
  }
  ~MemoryHold() = default;

 private:
  std::unique_ptr<BlockMemory> memory_;
};

namespace block_memory {
// From the memory in use on this thread, else from the heap.
void* allocate(std::size_t bytes, std::size_t align);
// Heap memory is freed; a block's memory goes back with its BlockMemory.
void deallocate(void* data, std::size_t bytes, std::size_t align) noexcept;
}  // namespace block_memory

template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() noexcept = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>& /*other*/) noexcept {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t count) { return static_cast<T*>(block_memory::allocate(count * sizeof(T), alignof(T))); }
  void deallocate(T* data, std::size_t count) noexcept { block_memory::deallocate(data, count * sizeof(T), alignof(T)); }
  friend bool operator==(BlockAllocator /*a*/, BlockAllocator /*b*/) noexcept { return true; }
};

}  // namespace zarvel::core
