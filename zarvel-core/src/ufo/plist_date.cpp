#include "plist_date.hpp"

#include <array>

namespace zarvel::ufo::detail {

namespace {

// Reads `count` ASCII digits at `at` into `value`.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (text.size() < at + count) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

int days_in(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

bool is_plist_date(std::string_view text) {
  // year, month, day, hour, minute, second; each part after the year is optional, is led by its
  // separator and is taken only with the one before it, and the parts taken end at a "Z".
  static constexpr std::array<char, 5> kLeads = {'-', '-', 'T', ':', ':'};
  std::array<int, 6> parts = {};
  if (!digits(text, 0, 4, parts[0])) return false;
  std::size_t at = 4;
  std::size_t taken = 1;
  while (taken < parts.size() && at < text.size() && text[at] == kLeads[taken - 1] &&
         digits(text, at + 1, 2, parts[taken])) {
    at += 3;
    ++taken;
  }
  if (at >= text.size() || text[at] != 'Z' || taken < 3) return false;
  const auto [year, month, day, hour, minute, second] = parts;
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= days_in(year, month) && hour <= 23 &&
         minute <= 59 && second <= 59;
}

}  // namespace zarvel::ufo::detail
