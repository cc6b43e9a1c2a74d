/*
 * Reads number text the way Python's int() and float() accept it, and writes doubles back in short
 * form. Each parser passes its text through read_plain, which trims the spaces Python strips,
 * drops one leading "+" and removes underscores that sit between digits. It then hands the result
 * to a lambda that calls std::from_chars and requires the whole text to be used. parse_wide_number
 * succeeds only where a double cannot hold the value. parse_wide_integer takes any run of digits
 * and reports the int64 bound of its sign as the nearest value. Non-finite values go through the
 * separate special-number pair.
 */
#include "numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "zarvel/core/utf8.hpp"

namespace zarvel::ufo::detail {

namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What Python's str.isspace() takes for a space, so int() and float() strip it.
bool is_python_space(char32_t c) {
  // 0x1C to 0x1F are the information separators, which Python counts as space along with the ASCII
  // controls 0x9 to 0xD.
  return (c >= 0x9 && c <= 0xD) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The byte length of the space that `text` starts with, 0 for none.
std::size_t leading_space(std::string_view text) {
  if (text.empty()) return 0;
  const auto decoded = utf8::decode(text, 0);
  // A decoded length of 0 gives 0, so the trimming loop in trim_as_python stops there.
  return decoded.length != 0 && is_python_space(decoded.code_point) ? decoded.length : 0;
}

// The byte length of the space that `text` ends with, 0 for none.
std::size_t trailing_space(std::string_view text) {
  std::size_t start = text.size();
  // Steps back over at most four bytes to the lead byte of the last UTF-8 sequence. For text
  // ending in U+3000 (E3 80 80), it skips two continuation bytes and stops on E3.
  while (start > 0 && text.size() - start < 4) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0U) != 0x80U) break;
  }
  // The loop steps back at least once on any non-empty text, so this holds only for empty text.
  if (start == text.size()) return 0;
  const auto decoded = utf8::decode(text, start);
  // The decoded sequence must end exactly at the text's end, so a truncated or stray trailing
  // sequence counts as no space.
  return decoded.length == text.size() - start && is_python_space(decoded.code_point) ? decoded.length : 0;
}

// Strips repeatedly from each end until the first character and the last character are not Python
// spaces; empty text comes back empty.
std::string_view trim_as_python(std::string_view text) {
  while (const auto n = leading_space(text)) text.remove_prefix(n);
  while (const auto n = trailing_space(text)) text.remove_suffix(n);
  return text;
}

// Calls `read` with the number's text as the parsers below take it: trimmed as Python trims it,
// without one leading "+", and without the underscores Python allows between two digits
// ("1_000"). Nothing when the text breaks those rules ("+-1", "1__0", "_1").
template <class Read>
auto read_plain(std::string_view text, Read read) -> decltype(read(text)) {
  text = trim_as_python(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Only one "+" is dropped, and a sign after it fails the whole text. A leading "-" is left for
    // the reader.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  // Text without underscores is read in place, with no copy.
  if (text.find('_') == std::string_view::npos) return read(text);
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') {
      plain += text[i];
    } else if (i == 0 || i + 1 == text.size() || !is_digit(text[i - 1]) || !is_digit(text[i + 1])) {
      return std::nullopt;
    }
  }
  // The view points into a local string, so a reader that keeps the text must copy it, as the wide
  // parsers do.
  return read(std::string_view(plain));
}

// from_chars also takes "inf" and "nan", which are no decimal numbers.
bool starts_like_decimal(std::string_view text) {
  // "-inf" and "-nan" still pass this check; parse_number rejects them as non-finite, and
  // parse_wide_number rejects them because from_chars reports no range error.
  return !text.empty() && (text.front() == '-' || text.front() == '.' || is_digit(text.front()));
}

// Whether a decimal number that no double holds is too large rather than too small: the power
// of ten of its first significant digit is not negative.
bool is_huge(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const auto e = text.find_first_of("eE");
  const auto mantissa = text.substr(0, e);
  const auto point = std::min(mantissa.find('.'), mantissa.size());
  const auto first = mantissa.find_first_of("123456789");
  // An all-zero mantissa has no significant digit and counts as not huge.
  if (first == std::string_view::npos) return false;
  constexpr std::int64_t kFar = std::int64_t{1} << 40;  // beyond any double, short of overflow
  // For "123.4", first is 0 and point is 3, giving a power of 2. For "0.05", first is 3 and point
  // is 1, giving -2.
  std::int64_t power = first < point ? static_cast<std::int64_t>(point - first) - 1
                                     : -static_cast<std::int64_t>(first - point);
  if (e != std::string_view::npos) {
    auto digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    std::int64_t exponent = 0;
    // Capping at kFar keeps a long exponent string from overflowing int64. For example, "1e400"
    // gives power 400, which is huge and so an infinity, while "1e-400" gives -400, a zero.
    for (const char c : digits) exponent = std::min(exponent * 10 + (c - '0'), kFar);
    power += negative ? -exponent : exponent;
  }
  return power >= 0;
}

}  // namespace

// Strips only space, tab, newline and carriage return, unlike the Python-style trim that the
// parsers use.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> parse_number(std::string_view text) {
  return read_plain(text, [](std::string_view plain) -> std::optional<double> {
    if (!starts_like_decimal(plain)) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Rejects text that is only partly numeric ("1.5x"), out-of-range text (which is left to
    // parse_wide_number) and non-finite results such as "-inf".
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  });
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  return read_plain(text, [](std::string_view plain) -> std::optional<std::int64_t> {
    if (plain.empty()) return std::nullopt;
    std::int64_t value = 0;
    // Base-10 only, so "1.0" and "1e3" stop early and fail the end check; overflow fails with
    // result_out_of_range.
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
  });
}

std::optional<WideNumber<std::int64_t>> parse_wide_integer(std::string_view text) {
  return read_plain(text, [](std::string_view plain) -> std::optional<WideNumber<std::int64_t>> {
    const bool negative = !plain.empty() && plain.front() == '-';
    const auto digits = negative ? plain.substr(1) : plain;
    // Range is not checked here, so in-range digits succeed too, with the bound of their sign as
    // the nearest value.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
    // "-99999999999999999999" gives the int64 minimum as nearest, and its text is kept as written.
    const auto nearest = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return WideNumber<std::int64_t>{nearest, std::string(plain)};
  });
}

std::optional<WideNumber<double>> parse_wide_number(std::string_view text) {
  return read_plain(text, [](std::string_view plain) -> std::optional<WideNumber<double>> {
    if (!starts_like_decimal(plain)) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Only the out-of-range case is taken; every other text, valid or not, is left to parse_number
    // or refused.
    if (ec != std::errc::result_out_of_range || end != plain.data() + plain.size()) return std::nullopt;
    // As Python's float() has it: too large is an infinity, too small a zero, each with the sign.
    const double magnitude = is_huge(plain) ? std::numeric_limits<double>::infinity() : 0.0;
    // The sign comes from the text, so "-1e-400" yields -0.0 and "-1e400" yields negative
    // infinity.
    return WideNumber<double>{plain.front() == '-' ? -magnitude : magnitude, std::string(plain)};
  });
}

std::optional<double> parse_special_number(std::string_view text) {
  text = trim_as_python(text);
  bool negative = false;
  // Unlike read_plain, this does not remove underscores; one sign of either kind is taken.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto is = [&](std::string_view word) {
    // Only A to Z are lowercased before comparing against the lowercase word, so "INFINITY" and
    // "Nan" both match.
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
             return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
  };
  // The sign is dropped for NaN, so "-nan" reads the same as "nan".
  if (is("nan")) return std::numeric_limits<double>::quiet_NaN();
  if (is("inf") || is("infinity")) return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  return std::nullopt;
}

bool append_special_number(std::string& out, double value) {
  // NaN is written as "nan" whatever its sign bit.
  if (std::isnan(value)) out += "nan";
  else if (std::isinf(value)) out += value < 0 ? "-inf" : "inf";
  else return false;
  return true;
}

bool append_number(std::string& out, double value) {
  if (!std::isfinite(value)) return false;
  char buffer[64];
  // Integral values under 1e15 go through int64, so 1e14 comes out as "100000000000000" rather
  // than the shortest double form "1e+14". -0.0 comes out as "0".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    const auto whole = static_cast<std::int64_t>(value);
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, whole);
    out.append(buffer, end);
    return ec == std::errc();
  }
  // Gives the shortest form that reads back exactly, for example "0.1" or "1e+20".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
  return ec == std::errc();
}

}  // namespace zarvel::ufo::detail
