#pragma once
// Where the document model lives. A parse builds hundreds of thousands of small texts and lists;
// it hands them out of blocks of its own (zarvel/core/block_memory.hpp) that go back all at once
// with the file. Outside a parse the same types use the ordinary heap.
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zarvel/core/block_memory.hpp"

namespace zarvel::fea {

using ModelMemory = core::BlockMemory;
using MemoryHold = core::MemoryHold;
template <class T>
using ModelAllocator = core::BlockAllocator<T>;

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

// One value held out of line, in model memory while a parse builds it, else on the heap; copies
// are deep and compare by value. A moved-from one reads as an empty value.
template <class T>
class Apart {
 public:
  Apart(T value) : value_(make(std::move(value))) {}  // NOLINT(google-explicit-constructor)
  Apart(const Apart& other) : value_(make(T(other.get()))) {}
  Apart(Apart&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  Apart& operator=(const Apart& other) {
    if (this != &other) Apart(other).swap(*this);
    return *this;
  }
  Apart& operator=(Apart&& other) noexcept {
    swap(other);
    return *this;
  }
  ~Apart() {
    if (value_ == nullptr) return;
    value_->~T();
    ModelAllocator<T>().deallocate(value_, 1);
  }

  [[nodiscard]] const T& get() const noexcept {
    static const T empty{};
    return value_ == nullptr ? empty : *value_;
  }
  void swap(Apart& other) noexcept { std::swap(value_, other.value_); }
  friend bool operator==(const Apart& a, const Apart& b) { return a.get() == b.get(); }

 private:
  static T* make(T&& value) {
    static_assert(std::is_nothrow_move_constructible_v<T>);
    return new (ModelAllocator<T>().allocate(1)) T(std::move(value));
  }

  T* value_;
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
