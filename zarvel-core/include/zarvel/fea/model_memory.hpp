#pragma once
// Where the document model lives. A parse builds hundreds of thousands of small texts and lists;
// it hands them out of blocks of its own (zarvel/core/block_memory.hpp) that go back all at once
// with the file. Outside a parse the same types use the ordinary heap.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A text of the model in 16 bytes: up to 15 characters in place, a longer one in model memory (the
// heap outside a parse). Glyph names, most of a file's texts, nearly always fit in place, so a
// parsed file takes a quarter less memory than with std::string's 32 bytes, and a fresh page of it
// is the dearest thing a short parse touches. Converts to and from std::string where callers keep
// their own.
class Text {
 public:
  using value_type = char;
  using size_type = std::size_t;
  using const_iterator = const char*;
  using iterator = const_iterator;

  Text() noexcept { set_in_place(0); }
  Text(const char* text) : Text(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  Text(const char* text, std::size_t size) : Text(std::string_view(text, size)) {}
  Text(const std::string& text) : Text(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  explicit Text(std::string_view text) { assign(text); }
  Text(const Text& other) : Text(other.view()) {}
  Text(Text&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_in_place(0);
  }
  Text& operator=(const Text& other) {
    if (this != &other) *this = Text(other);
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.set_in_place(0);
    }
    return *this;
  }
  ~Text() { release(); }

  [[nodiscard]] std::size_t size() const noexcept {
    if (!apart()) return kInPlace - static_cast<unsigned char>(bytes_[kTag]);
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < kSizeBytes; ++i) size |= std::uint64_t{static_cast<unsigned char>(bytes_[kSizeAt + i])} << (8 * i);
    return static_cast<std::size_t>(size);
  }
  [[nodiscard]] std::size_t length() const noexcept { return size(); }
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }
  [[nodiscard]] const char* data() const noexcept { return apart() ? pointer() : bytes_; }
  [[nodiscard]] const char* c_str() const noexcept { return data(); }
  [[nodiscard]] const_iterator begin() const noexcept { return data(); }
  [[nodiscard]] const_iterator end() const noexcept { return data() + size(); }
  [[nodiscard]] char operator[](std::size_t index) const noexcept { return data()[index]; }
  [[nodiscard]] std::string_view view() const noexcept { return {data(), size()}; }

  operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  operator std::string() const { return std::string(view()); }   // NOLINT(google-explicit-constructor)

  Text& operator+=(std::string_view more) {
    std::string joined(view());
    joined += more;
    return *this = Text(std::string_view(joined));
  }
  Text& operator+=(const Text& more) { return *this += more.view(); }
  Text& operator+=(const char* more) { return *this += std::string_view(more); }
  Text& operator+=(char more) { return *this += std::string_view(&more, 1); }

  friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const Text& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const Text& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) noexcept { return a.view() == b; }
  template <class Stream>
  friend auto operator<<(Stream& out, const Text& text) -> decltype(out << std::string_view()) {
    return out << text.view();
  }

 private:
  // In place: the characters, a zero after them, and in the last byte how many more would fit (zero
  // when full, so that it ends the text too). Apart: the pointer (4 or 8 bytes), the size in seven
  // bytes from byte 8, and kApart. The size is read and written as a 64-bit number whatever the
  // width of size_t: shifted as a 32-bit one (wasm32, i386) its upper bytes would be undefined.
  static constexpr std::size_t kInPlace = 15;
  static constexpr std::size_t kTag = 15;
  static constexpr std::size_t kSizeAt = 8;
  static constexpr std::size_t kSizeBytes = 7;
  static constexpr char kApart = static_cast<char>(0x80);
  static_assert(sizeof(char*) <= kSizeAt);

  [[nodiscard]] bool apart() const noexcept { return bytes_[kTag] == kApart; }
  [[nodiscard]] char* pointer() const noexcept {
    char* data = nullptr;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }
  void set_in_place(std::size_t size) noexcept {
    bytes_[size] = '\0';
    bytes_[kTag] = static_cast<char>(kInPlace - size);
  }
  void assign(std::string_view text) {
    if (text.size() <= kInPlace) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
      set_in_place(text.size());
      return;
    }
    char* data = ModelAllocator<char>().allocate(text.size() + 1);
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    std::memcpy(bytes_, &data, sizeof data);
    const std::uint64_t size = text.size();
    for (std::size_t i = 0; i < kSizeBytes; ++i) bytes_[kSizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFFU);
    bytes_[kTag] = kApart;
  }
  void release() noexcept {
    if (apart()) ModelAllocator<char>().deallocate(pointer(), size() + 1);
  }

  alignas(8) char bytes_[16];
};

static_assert(sizeof(Text) == 16);

}  // namespace zarvel::fea
