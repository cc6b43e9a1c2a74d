#pragma once
// A whole text as the page's JSON answer, with large texts highlighted in stretches of lines side
// by side. Every stretch but the first starts as if nothing were open at its first line; when the
// stretch before it turns out to end with a string, comment or other context still open, it is
// highlighted again from that real state. Feature files rarely leave anything open at a line end,
// so the guess almost always holds, and the answer is the same as highlighting line after line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/core/result.hpp"
#include "zarvel/highlight/highlight_state.hpp"

namespace zarvel::highlight {

// Pairs: [[["rgb(...)","text"],...],...], each token with its colour and its characters.
// Spans: {"colours":["rgb(...)",...],"spans":[...]}, every line written by append_span_line one
// after the other; for a page that holds the text, a sixth of the bytes and no strings to parse.
enum class AnswerForm { Pairs, Spans };

struct JsonLines {
  std::string json;
  std::vector<std::vector<Token>> first_lines;  // the tokens of the first lines asked for
};

// `stretches` 0 picks a number from the text's length and the processors; 1 is strictly line by line.
Result<JsonLines, std::string> highlight_json(std::string_view text, const Syntax& syntax, const Theme& theme,
                                              std::size_t keep_lines, std::size_t stretches = 0,
                                              AnswerForm form = AnswerForm::Pairs);

}  // namespace zarvel::highlight
