#pragma once
// Number text of plist and glif files: read leniently, written shortest and exact.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel::ufo::detail {

std::string_view trim(std::string_view text);

// A finite decimal number ("12", "-0.5", "1e3"); nothing otherwise.
std::optional<double> parse_number(std::string_view text);
std::optional<std::int64_t> parse_integer(std::string_view text);

// A well-formed number outside what parse_number or parse_integer hold: the nearest value
// they can hold and the number's own text (trimmed, without a leading "+").
template <class T>
struct WideNumber {
  T nearest;
  std::string text;
};
std::optional<WideNumber<std::int64_t>> parse_wide_integer(std::string_view text);
std::optional<WideNumber<double>> parse_wide_number(std::string_view text);

// "nan", "inf" or "infinity" in any letter case, with an optional sign: a property list's
// non-finite real as Python writes and reads it. Nothing for any other text.
std::optional<double> parse_special_number(std::string_view text);
// Appends a non-finite value as Python writes it ("nan", "inf", "-inf"); false for a finite one.
bool append_special_number(std::string& out, double value);

// Integral values without a fraction ("12"), others in the shortest form that reads back
// to the same value. Answers false for a non-finite value.
bool append_number(std::string& out, double value);

}  // namespace zarvel::ufo::detail
