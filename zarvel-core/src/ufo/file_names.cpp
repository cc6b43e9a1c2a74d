/*
 * Turns glyph and layer user names into file names that common file systems neither reject nor
 * fold together, and checks that a stored name stays in its folder. Illegal characters become
 * underscores, and each capital gets an underscore after it. A reserved device name in any
 * dot-separated part gets a leading underscore. The result is clipped so that prefix, body and
 * suffix fit in 255 bytes, and a name that clashes when folded gets a 15-digit counter.
 */
#include "file_names.hpp"

#include <array>
#include <cstdio>
#include <vector>

namespace zarvel::ufo::detail {
namespace {

// The byte limit for the whole name, prefix and suffix included.
constexpr std::size_t kMaxFileNameBytes = 255;

bool is_illegal(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) return true;
  switch (c) {
    case '"': case '*': case '+': case '/': case ':': case '<': case '>':
    case '?': case '[': case '\\': case ']': case '|': return true;
    default: return false;
  }
}

// Each part is lower-cased before it is compared, so "com1", "lpt9", "clock$" and a drive form
// such as "c:" all count as reserved in any case.
bool is_reserved(std::string_view part) {
  static const std::array<std::string_view, 5> fixed = {"con", "prn", "aux", "clock$", "nul"};
  const std::string lower = fold_case(part);
  for (const auto name : fixed) {
    if (lower == name) return true;
  }
  if (lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
      lower[3] <= '9') {
    return true;
  }
  return lower.size() == 2 && lower[1] == ':' && lower[0] >= 'a' && lower[0] <= 'z';
}

// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
std::string clip(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string fold_case(std::string_view name) {
  std::string out(name);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string user_name_to_file_name(std::string_view user_name, std::set<std::string>& taken,
                                   std::string_view prefix, std::string_view suffix) {
  std::string filtered;
  for (std::size_t i = 0; i < user_name.size(); ++i) {
    const char c = user_name[i];
    // Only the very first character, and only without a prefix, because with a prefix the dot is
    // no longer first in the name.
    if (i == 0 && c == '.' && prefix.empty()) {
      filtered += '_';
    } else if (is_illegal(c)) {
      filtered += '_';
    } else if (c >= 'A' && c <= 'Z') {
      filtered += c;
      filtered += '_';  // keeps "A" and "a" apart where case is not significant
    } else {
      filtered += c;
    }
  }
  const std::size_t room = kMaxFileNameBytes - prefix.size() - suffix.size();
  filtered = clip(filtered, room);
  std::string body;
  std::size_t start = 0;
  while (true) {
    const auto dot = filtered.find('.', start);
    const auto part = std::string_view(filtered).substr(start, dot == std::string::npos ? dot : dot - start);
    // Every dot-separated part is checked, so "con.alt" becomes "_con.alt" and "a.con" becomes
    // "a._con".
    if (is_reserved(part)) body += '_';
    body += part;
    if (dot == std::string::npos) break;
    body += '.';
    start = dot + 1;
  }
  std::string name = std::string(prefix) + body + std::string(suffix);
  // taken holds folded names, so a name that differs from an earlier one only in case counts as a
  // clash.
  if (taken.insert(fold_case(name)).second) return name;
  // Clash: a 15-digit counter after the (clipped) name.
  const std::string stem = clip(body, room - 15);
  for (unsigned long long counter = 1;; ++counter) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%015llu", counter);
    name = std::string(prefix) + stem + digits + std::string(suffix);
    if (taken.insert(fold_case(name)).second) return name;
  }
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
#ifdef _WIN32
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  // A ':' as the second character would make the name a drive path such as "c:x".
  return !(name.size() >= 2 && name[1] == ':');
#else
  // Only "/" separates folders here: a backslash or colon is an ordinary character that
  // other tools write, and refusing it would open fonts that could never be saved.
  return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
#endif
}

}  // namespace zarvel::ufo::detail
