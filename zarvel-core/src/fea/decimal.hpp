#pragma once
// Reads the grammar's integer text ("-"? digits) as a number of a fixed signed width.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace zarvel::fea {

template <class T>
std::optional<T> read_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude limit differs by one between the two signs.
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1U : 0U);
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10U + static_cast<std::uint64_t>(c - '0');
    if (value > limit) return std::nullopt;
  }
  if (negative) return static_cast<T>(-static_cast<std::int64_t>(value));
  return static_cast<T>(value);
}

}  // namespace zarvel::fea
