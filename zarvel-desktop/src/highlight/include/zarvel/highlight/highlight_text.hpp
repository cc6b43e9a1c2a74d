#pragma once
// A whole text highlighted line by line, and the ways a line is written out: compact JSON for
// the page (a list of ["rgb(r, g, b)", text] pairs), the same as numbers for a page that still
// holds the text, and the debug notation of the trace.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zarvel/core/result.hpp"
#include "zarvel/highlight/highlight_state.hpp"

namespace zarvel::highlight {

// Each line runs up to and including the next line feed; text after the last line feed, if any,
// is the last line. A carriage return is an ordinary character.
std::vector<std::string_view> split_lines(std::string_view text);

// Calls `on_line` with each line's index and tokens (offsets into `text`) as soon as the line is
// done, so that callers can write lines out without keeping every token. Stops at the first line
// that fails, with that line's number in the message.
using LineHandler = std::function<void(std::size_t line, std::span<const Token> tokens)>;
Result<std::monostate, std::string> highlight_lines(std::string_view text, const Syntax& syntax, const Theme& theme,
                                                    const LineHandler& on_line);

// All lines at once.
struct HighlightedText {
  std::vector<Token> tokens;             // offsets into the whole text
  std::vector<std::size_t> line_starts;  // index of each line's first token; one more at the end
  std::size_t line_count() const { return line_starts.empty() ? 0 : line_starts.size() - 1; }
  std::span<const Token> line(std::size_t index) const {
    return std::span(tokens).subspan(line_starts[index], line_starts[index + 1] - line_starts[index]);
  }
};
Result<HighlightedText, std::string> highlight_text(std::string_view text, const Syntax& syntax, const Theme& theme);

// Appends one line as compact JSON: [["rgb(180, 142, 173)","feature"],...].
void append_json_line(std::string& out, std::string_view text, std::span<const Token> tokens, const Theme& theme);

// Appends one line as numbers: its token count, then per token the colour's palette index and
// the token's length in UTF-16 code units (what the page's strings count), e.g. 2,1,7,0,1.
void append_span_line(std::string& out, std::string_view text, std::span<const Token> tokens);

// One line in debug notation: [("rgb(180, 142, 173)", "feature"), ("rgb(192, 197, 206)", " ")].
std::string debug_notation(std::string_view text, std::span<const Token> tokens, const Theme& theme);
// The same, appended to `out`.
void append_debug_notation(std::string& out, std::string_view text, std::span<const Token> tokens,
                           const Theme& theme);

// The trace of the first lines of a text: "Line N: " and the line's debug notation, one text line
// each, numbered from 0.
std::string trace_lines(std::string_view text, const std::vector<std::vector<Token>>& lines, const Theme& theme);

}  // namespace zarvel::highlight
