/*
 * Formats a syntax error: a location header, the offending source line, a caret row under the
 * position, and a message naming the rules that were expected or unexpected there. The rule lists
 * are sorted and de-duplicated before they are joined.
 */
#include "zarvel/fea/syntax_error.hpp"

#include <algorithm>

#include "zarvel/fea/text_position.hpp"

namespace zarvel::fea {

namespace {

// Sorting by enum value and then dropping neighbours gives a stable order, with each rule listed
// once even when several failures named it.
void normalise(std::vector<Rule>& rules) {
  std::sort(rules.begin(), rules.end());
  rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
}

std::string join(const std::vector<Rule>& rules) {
  std::string out;
  const std::size_t count = rules.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Two rules read "a or b", and three read "a, b, or c".
    if (i > 0) out += count == 2 ? " or " : (i + 1 == count ? ", or " : ", ");
    out += rule_name(rules[i]);
  }
  return out;
}

// The line holding `position`, without its line feed and without any carriage return.
std::string source_line(std::string_view source, std::size_t position) {
  // Searching back from position - 1 finds the line feed before the position. At position 0 no
  // search is made, so the line starts at 0.
  const std::size_t before = position == 0 ? std::string_view::npos : source.rfind('\n', position - 1);
  const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
  std::size_t end = source.find('\n', position);
  if (end == std::string_view::npos) end = source.size();
  std::string line;
  line.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (source[i] != '\r') line += source[i];
  }
  return line;
}

// One space per character between the line start and the position (a tab stays a tab).
std::string pointer(std::string_view source, std::size_t position) {
  const std::size_t before = position == 0 ? std::string_view::npos : source.rfind('\n', position - 1);
  const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
  const std::string_view prefix = source.substr(begin, position - begin);
  std::string out;
  // Steps by char_length, putting one pad per character, so a multi-byte character takes a single
  // space. Tabs are copied as tabs so the caret lines up under tabbed text.
  for (std::size_t offset = 0; offset < prefix.size(); offset += char_length(prefix, offset)) {
    out += prefix[offset] == '\t' ? '\t' : ' ';
  }
  return out + "^---";
}

}  // namespace

std::string syntax_error_message(const std::vector<Rule>& expected, const std::vector<Rule>& unexpected) {
  if (!expected.empty() && !unexpected.empty()) return "unexpected " + join(unexpected) + "; expected " + join(expected);
  if (!expected.empty()) return "expected " + join(expected);
  if (!unexpected.empty()) return "unexpected " + join(unexpected);
  return "unknown parsing error";
}

SyntaxError SyntaxError::make(std::string_view source, std::size_t position, std::vector<Rule> expected,
                              std::vector<Rule> unexpected) {
  SyntaxError error;
  // Clamped so a position past the end points just after the last character.
  error.position = std::min(position, source.size());
  normalise(expected);
  normalise(unexpected);
  const LineColumn where = line_column(source, error.position);
  error.line = where.line;
  error.column = where.column;
  const std::string number = std::to_string(where.line);
  const std::string margin(number.size(), ' ');
  const std::string line = source_line(source, error.position);
  error.text = margin + "--> " + number + ":" + std::to_string(where.column) + "\n" +  //
               margin + " |\n" +                                                     //
               number + " | " + line + "\n" +                                        //
               margin + " | " + pointer(source, error.position) + "\n" +                 //
               margin + " |\n" +                                                     //
               margin + " = " + syntax_error_message(expected, unexpected);
  error.expected = std::move(expected);
  error.unexpected = std::move(unexpected);
  return error;
}

}  // namespace zarvel::fea
