#include <iostream>

#include "commands.hpp"
#include "zarvel/highlight/built_in_syntaxes.hpp"
#include "zarvel/highlight/highlight_text.hpp"

namespace zarvel::app {

JsonResult highlight_fea(const std::string& content) {
  namespace hl = zarvel::highlight;
  const hl::HighlightSyntaxes& built = hl::highlight_syntaxes();
  const hl::Syntax* syntax = built.syntaxes.find_by_extension("fea");
  if (syntax == nullptr) syntax = built.syntaxes.find_by_name("Plain Text");
  std::cout << ("DEBUG: Using Syntax: " + syntax->name + "\n") << std::flush;
  const hl::Theme& theme = *built.themes.find("base16-ocean.dark");

  // Lines go straight into the answer; only the traced ones are kept aside.
  JsonText answer;
  answer.text.reserve(content.size() * 16 + 2);  // a typical answer is about twelve times the text
  answer.text.push_back('[');
  std::string trace;
  auto done = hl::highlight_lines(content, *syntax, theme, [&](std::size_t line, std::span<const hl::Token> tokens) {
    if (line > 0) answer.text.push_back(',');
    hl::append_json_line(answer.text, content, tokens, theme);
    if (line < 3) trace += "Line " + std::to_string(line) + ": " + hl::debug_notation(content, tokens, theme) + "\n";
  });
  if (!done) return Err{std::move(done).error()};
  answer.text.push_back(']');
  // One write, so that traces of calls running side by side do not interleave within a line.
  if (!trace.empty()) std::cout << trace << std::flush;
  return answer;
}

}  // namespace zarvel::app
