/*
 * Validates UTF-8 one sequence at a time with sequence_at, which both the lossy decoder and the
 * trimmer use. For each lead byte, lead_of gives the number of continuation bytes and the allowed
 * range of the first one. Those ranges rule out overlong forms, surrogates and values above
 * U+10FFFF.
 */
#include "zarvel/compile/unicode_text.hpp"

#include <cstdint>
#include <optional>

namespace zarvel::compile {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Lead {
  int continuation_bytes;
  unsigned char lower;  // bounds of the first continuation byte
  unsigned char upper;
};

std::optional<Lead> lead_of(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return Lead{1, 0x80, 0xBF};
  // E0 needs A0 or more next, so overlong three-byte forms fail; ED stops at 9F, so the surrogates
  // U+D800 to U+DFFF fail.
  if (b == 0xE0) return Lead{2, 0xA0, 0xBF};
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return Lead{2, 0x80, 0xBF};
  if (b == 0xED) return Lead{2, 0x80, 0x9F};
  // F0 from 90 excludes overlong four-byte forms, and F4 up to 8F keeps values at or below
  // U+10FFFF.
  if (b == 0xF0) return Lead{3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return Lead{3, 0x80, 0xBF};
  if (b == 0xF4) return Lead{3, 0x80, 0x8F};
  return std::nullopt;
}

// Length of the valid sequence at `at`, or of its maximal invalid prefix (negated, at least 1).
int sequence_at(std::string_view s, std::size_t at, char32_t* code) {
  auto b = static_cast<unsigned char>(s[at]);
  if (b < 0x80) {
    *code = b;
    return 1;
  }
  auto lead = lead_of(b);
  if (!lead) return -1;
  // Keeps the lead's payload bits: the mask is 0x1F for one continuation byte, 0x0F for two and
  // 0x07 for three.
  char32_t value = b & (0x3Fu >> lead->continuation_bytes);
  unsigned char lower = lead->lower;
  unsigned char upper = lead->upper;
  std::size_t j = at + 1;
  for (int k = 0; k < lead->continuation_bytes; ++k, ++j) {
    // Returns the bytes consumed so far, negated: E2 82 'A' gives -2, so 'A' is read again as its
    // own sequence.
    if (j >= s.size()) return -static_cast<int>(j - at);
    auto c = static_cast<unsigned char>(s[j]);
    if (c < lower || c > upper) return -static_cast<int>(j - at);
    value = (value << 6) | (c & 0x3Fu);
    lower = 0x80;
    upper = 0xBF;
  }
  *code = value;
  return static_cast<int>(j - at);
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t code = 0;
    int n = sequence_at(bytes, i, &code);
    if (n > 0) {
      out.append(bytes.substr(i, static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
    } else {
      out.append(kReplacement);
      // Writes one U+FFFD per maximal invalid prefix and resumes at the byte that broke it.
      i += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t code = 0;
    int n = sequence_at(text, begin, &code);
    if (n <= 0 || !is_white_space(code)) break;
    begin += static_cast<std::size_t>(n);
  }
  std::size_t end = text.size();
  while (end > begin) {
    // A code point starts at most three continuation bytes back.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    char32_t code = 0;
    int n = sequence_at(text, start, &code);
    // Trimming from the end stops unless the last sequence is valid, ends exactly at end and is
    // white space; the start search never goes back past begin.
    if (n <= 0 || start + static_cast<std::size_t>(n) != end || !is_white_space(code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace zarvel::compile
