#pragma once
// Number text of plist and glif files, read as Python's int() and float() read it (fontTools'
// readers use them), written shortest and exact.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel::ufo::detail {

// Without the ASCII blanks at either end.
std::string_view trim(std::string_view text);

// A finite decimal number ("12", "-0.5", "1e3", "1_000"); nothing otherwise. Blanks at either
// end are those Python strips (its str.isspace(), no-break spaces included).
std::optional<double> parse_number(std::string_view text);
std::optional<std::int64_t> parse_integer(std::string_view text);

// A well-formed number outside what parse_number or parse_integer hold: the value Python gives
// it where a double holds that (an infinity, or zero with the number's sign, for a real), else
// the nearest one, and the number's own text (trimmed, without a leading "+" or underscores).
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
