#pragma once
// Where the document model lives. A parse builds hundreds of thousands of small texts and lists;
// taken one by one from the heap, each fresh 4 KB page costs a fault, and on a virtual machine the
// faults outweigh the parse. So a parse hands them out of a few large blocks of its own
// (ModelMemory, on huge pages where the system has them) that go back all at once with the file.
// Outside a parse the same types use the ordinary heap, so copies and hand-built values own
// themselves as before.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvel::fea {

class ModelMemory {
 public:
  // `expected`: about how many bytes the model will take (more only means another block).
  explicit ModelMemory(std::size_t expected);
  ~ModelMemory();
  ModelMemory(const ModelMemory&) = delete;
  ModelMemory& operator=(const ModelMemory&) = delete;

  // Model values built on this thread while a Use lives come out of `memory`.
  class Use {
   public:
    explicit Use(ModelMemory& memory);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    ModelMemory* previous_;
  };

  // nullptr when no block can be had (then the heap serves).
  void* allocate(std::size_t bytes, std::size_t align) noexcept;

 private:
  struct Block {
    char* data;
    std::size_t size;
  };
  bool add_block(std::size_t at_least) noexcept;

  std::vector<Block> blocks_;
  std::size_t next_size_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

// A hold on a parsed file's memory. The memory must outlive every value in it, also across
// assignment: a file moved into another swaps holds with it (the source, which goes later, takes
// the old memory along), and a file copied into another keeps its own, since assignment reuses the
// target's lists. A copy's new values come from the heap, so a fresh copy holds nothing.
class MemoryHold {
 public:
  MemoryHold() = default;
  explicit MemoryHold(std::unique_ptr<ModelMemory> memory) noexcept : memory_(std::move(memory)) {}
  MemoryHold(const MemoryHold& /*other*/) noexcept {}
  MemoryHold(MemoryHold&&) noexcept = default;
  MemoryHold& operator=(const MemoryHold& /*other*/) noexcept { return *this; }
  MemoryHold& operator=(MemoryHold&& other) noexcept {
    memory_.swap(other.memory_);
    return *this;
  }
  ~MemoryHold() = default;

 private:
  std::unique_ptr<ModelMemory> memory_;
};

namespace model_memory {
// From the memory in use on this thread, else from the heap.
void* allocate(std::size_t bytes, std::size_t align);
// Heap memory is freed; a model block's memory goes back with its ModelMemory.
void deallocate(void* data, std::size_t bytes, std::size_t align) noexcept;
}  // namespace model_memory

template <class T>
struct ModelAllocator {
  using value_type = T;
  ModelAllocator() noexcept = default;
  template <class U>
  ModelAllocator(const ModelAllocator<U>& /*other*/) noexcept {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t count) { return static_cast<T*>(model_memory::allocate(count * sizeof(T), alignof(T))); }
  void deallocate(T* data, std::size_t count) noexcept { model_memory::deallocate(data, count * sizeof(T), alignof(T)); }
  friend bool operator==(ModelAllocator /*a*/, ModelAllocator /*b*/) noexcept { return true; }
};

template <class T>
using List = std::vector<T, ModelAllocator<T>>;

// A list that also holds the memory of the lists beside it. As a file's first member it goes last
// (members go in reverse order), after every value that lives in that memory, while the file stays
// a plain aggregate. The memory is no part of the list's value: equality looks at the items only.
template <class T>
class HoldingList : private MemoryHold, public List<T> {
 public:
  using List<T>::List;
  HoldingList() = default;
  void hold(std::unique_ptr<ModelMemory> memory) noexcept {
    static_cast<MemoryHold&>(*this) = MemoryHold(std::move(memory));
  }
};

// A text of the model; converts to and from std::string where callers keep their own.
class Text : public std::basic_string<char, std::char_traits<char>, ModelAllocator<char>> {
  using Base = std::basic_string<char, std::char_traits<char>, ModelAllocator<char>>;

 public:
  using Base::Base;
  Text() = default;
  Text(const std::string& text) : Base(text.data(), text.size()) {}  // NOLINT(google-explicit-constructor)
  explicit Text(std::string_view text) : Base(text.data(), text.size()) {}
  operator std::string() const { return {data(), size()}; }  // NOLINT(google-explicit-constructor)

  friend bool operator==(const Text& a, const Text& b) noexcept { return std::string_view(a) == std::string_view(b); }
  friend bool operator==(const Text& a, const std::string& b) noexcept { return std::string_view(a) == b; }
  friend bool operator==(const Text& a, std::string_view b) noexcept { return std::string_view(a) == b; }
  friend bool operator==(const Text& a, const char* b) noexcept { return std::string_view(a) == b; }
};

}  // namespace zarvel::fea
