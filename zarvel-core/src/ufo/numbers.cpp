#include "numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zarvel::ufo::detail {

std::string_view trim(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> parse_number(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // from_chars also takes "inf" and "nan", which are no numbers here.
  const char c = text.front();
  if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

std::string_view without_plus(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<WideNumber<std::int64_t>> parse_wide_integer(std::string_view text) {
  text = without_plus(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!is_digits(negative ? text.substr(1) : text)) return std::nullopt;
  const auto nearest = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return WideNumber<std::int64_t>{nearest, std::string(text)};
}

std::optional<WideNumber<double>> parse_wide_number(std::string_view text) {
  text = without_plus(text);
  if (text.empty()) return std::nullopt;
  const char c = text.front();
  if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc::result_out_of_range || end != text.data() + text.size()) return std::nullopt;
  // Out of range is either too large (the largest finite value) or too small (zero), by the
  // sign of the exponent.
  const auto exponent = text.find_first_of("eE");
  const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
  const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::max();
  return WideNumber<double>{c == '-' ? -magnitude : magnitude, std::string(text)};
}

std::optional<double> parse_special_number(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto is = [&](std::string_view word) {
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
             return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
  };
  if (is("nan")) return std::numeric_limits<double>::quiet_NaN();
  if (is("inf") || is("infinity")) return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  return std::nullopt;
}

bool append_special_number(std::string& out, double value) {
  if (std::isnan(value)) out += "nan";
  else if (std::isinf(value)) out += value < 0 ? "-inf" : "inf";
  else return false;
  return true;
}

bool append_number(std::string& out, double value) {
  if (!std::isfinite(value)) return false;
  char buffer[64];
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    const auto whole = static_cast<std::int64_t>(value);
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, whole);
    out.append(buffer, end);
    return ec == std::errc();
  }
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
  return ec == std::errc();
}

}  // namespace zarvel::ufo::detail
