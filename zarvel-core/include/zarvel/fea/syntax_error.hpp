#pragma once
// The failure of a grammar run: where it got farthest, which rules it tried there, and the text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/fea/rule.hpp"

namespace zarvel::fea {

struct SyntaxError {
  std::size_t position = 0;  // byte offset
  std::size_t line = 1;
  std::size_t column = 1;
  std::vector<Rule> expected;    // sorted by number, no duplicates
  std::vector<Rule> unexpected;  // sorted by number, no duplicates
  std::string text;              // the six-line rendering

  // Sorts and de-duplicates the lists and renders the text for `source`.
  static SyntaxError make(std::string_view source, std::size_t position, std::vector<Rule> expected,
                          std::vector<Rule> unexpected);
};

// "expected a or b", "unexpected c; expected d", "unknown parsing error".
std::string syntax_error_message(const std::vector<Rule>& expected, const std::vector<Rule>& unexpected);

}  // namespace zarvel::fea
