/*
 * Highlights a text line by line with a single HighlightState, so contexts left open carry into
 * the next line, and writes each line out as JSON pairs, numeric spans or debug notation.
 * highlight_lines does the work and hands each line's tokens to a callback. highlight_text
 * collects them into one flat array with per-line start indices. Tokens hold byte offsets into the
 * whole text, so every writer slices the original text with them.
 */
#include "zarvel/highlight/highlight_text.hpp"

#include <algorithm>
#include <array>

#include "zarvel/highlight/large_buffer.hpp"

namespace zarvel::highlight {

namespace {

constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

// Escapes only the quotation mark, the backslash and bytes below 0x20; bytes from 0x7F up are
// copied unchanged, so UTF-8 passes through raw.
void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t plain = 0;  // copy runs that need no escape in one go
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[byte >> 4U]);
        out.push_back(kHex[byte & 0xFU]);
    }
  }
  out.append(text.substr(plain));
  out.push_back('"');
}

// Quoted with escapes for the quotation mark, the backslash and control characters (C0, DEL, C1).
// Runs of characters that need no escape are copied whole.
void append_debug_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // 0x100 lies outside every byte value, so it can mean "no control character" without clashing.
    unsigned control = 0x100;  // none
    if (byte < 0x20 || byte == 0x7F) {
      control = byte;
    } else if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) control = next;
    }
    if (control == 0x100 && byte != '"' && byte != '\\') continue;
    out.append(text.substr(plain, i - plain));
    switch (control) {
      // Only the quotation mark and the backslash reach this case; each gets a backslash in front.
      case 0x100:
        out.push_back('\\');
        out.push_back(text[i]);
        break;
      case 0: out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u{";
        if (control >= 0x10) out.push_back(kHex[control >> 4U]);
        out.push_back(kHex[control & 0xFU]);
        out.push_back('}');
    }
    // Skipping the continuation byte here makes plain start after the whole two-byte sequence.
    if (byte == 0xC2 && control != 0x100) ++i;  // the C1 control's second byte
    plain = i + 1;
  }
  out.append(text.substr(plain));
  out.push_back('"');
}

std::string_view token_text(std::string_view text, const Token& token) {
  return text.substr(token.begin, token.end - token.begin);
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Reserves one line per line feed plus one, which is one too many when the text ends with a line
  // feed.
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  // Empty text gives no lines, "a\nb" gives "a\n" and "b", and "a\n" gives a single line.
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

Result<std::monostate, std::string> highlight_lines(std::string_view text, const Syntax& syntax, const Theme& theme,
                                                    const LineHandler& on_line) {
  HighlightState state(syntax, theme);
  std::vector<Token> tokens;
  std::size_t index = 0;
  for (std::string_view line : split_lines(text)) {
    tokens.clear();
    // Valid because every line is a view into text, so subtracting the pointers gives its byte
    // offset.
    const auto offset = static_cast<std::size_t>(line.data() - text.data());
    auto done = state.highlight_line(line, offset, tokens);
    if (!done) return Err{"line " + std::to_string(index + 1) + ": " + std::move(done).error()};
    // The index counts only lines that succeeded, so it matches the line number in an error
    // message minus one.
    on_line(index++, tokens);
  }
  return std::monostate{};
}

Result<HighlightedText, std::string> highlight_text(std::string_view text, const Syntax& syntax, const Theme& theme) {
  HighlightedText result;
  // line_starts begins at 0 and gains one entry per line, so line i spans entries i to i+1; empty
  // text leaves just {0}, which gives line_count 0.
  result.line_starts.push_back(0);
  auto done = highlight_lines(text, syntax, theme, [&](std::size_t, std::span<const Token> tokens) {
    result.tokens.insert(result.tokens.end(), tokens.begin(), tokens.end());
    result.line_starts.push_back(result.tokens.size());
  });
  if (!done) return Err{std::move(done).error()};
  return result;
}

void append_json_line(std::string& out, std::string_view text, std::span<const Token> tokens, const Theme& theme) {
  out.push_back('[');
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += "[\"";
    out += theme.css(tokens[i].colour);
    out += "\",";
    append_json_string(out, token_text(text, tokens[i]));
    out.push_back(']');
  }
  out.push_back(']');
}

namespace {
// A UTF-8 lead byte starts one UTF-16 unit, or two for a character beyond U+FFFF; continuation
// bytes add none.
std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Counts lead bytes and adds one more for 4-byte leads: "é" (C3 A9) counts 1, a character from
    // U+10000 up counts 2. This assumes valid UTF-8, which highlight_line checks.
    if ((byte & 0xC0U) != 0x80U) ++units;
    if (byte >= 0xF0U) ++units;
  }
  return units;
}
}  // namespace

void append_span_line(std::string& out, std::string_view text, std::span<const Token> tokens) {
  // No brackets are written, since the caller separates lines with commas; the leading count tells
  // a reader how many colour and length pairs follow.
  out += std::to_string(tokens.size());
  for (const Token& token : tokens) {
    out.push_back(',');
    out += std::to_string(token.colour);
    out.push_back(',');
    out += std::to_string(utf16_length(token_text(text, token)));
  }
}

void append_debug_notation(std::string& out, std::string_view text, std::span<const Token> tokens,
                           const Theme& theme) {
  out.push_back('[');
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out += ", ";
    out.push_back('(');
    append_debug_string(out, theme.css(tokens[i].colour));
    out += ", ";
    append_debug_string(out, token_text(text, tokens[i]));
    out.push_back(')');
  }
  out.push_back(']');
}

std::string debug_notation(std::string_view text, std::span<const Token> tokens, const Theme& theme) {
  std::string out;
  append_debug_notation(out, text, tokens, theme);
  return out;
}

std::string trace_lines(std::string_view text, const std::vector<std::vector<Token>>& lines, const Theme& theme) {
  std::size_t estimate = 0;  // each token takes its text and about thirty characters of notation
  for (const auto& tokens : lines) {
    // The begin-to-end span of a line's tokens is the length of its text; 32 is added per line and
    // 32 per token for the notation around it.
    if (!tokens.empty()) estimate += 32 + tokens.back().end - tokens.front().begin + 32 * tokens.size();
  }
  std::string trace;
  reserve_large(trace, estimate);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    trace += "Line " + std::to_string(line) + ": ";
    append_debug_notation(trace, text, lines[line], theme);
    trace += '\n';
  }
  return trace;
}

}  // namespace zarvel::highlight
