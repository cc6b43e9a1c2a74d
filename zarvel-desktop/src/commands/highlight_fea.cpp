/*
 * Highlights feature-file text with the built-in syntax for the extension "fea", falling back to
 * "Plain Text", using one named theme. It answers as pairs or spans. It also prints the chosen
 * syntax name, and a trace of the first few lines, to stdout.
 */
#include <iostream>

#include "zarvel/commands/commands.hpp"
#include "zarvel/commands/texts.hpp"
#include "zarvel/highlight/built_in_syntaxes.hpp"
#include "zarvel/highlight/highlight_json.hpp"
#include "zarvel/highlight/highlight_text.hpp"

namespace zarvel::app {

namespace {

JsonResult highlight_in(const std::string& content, highlight::AnswerForm form) {
  namespace hl = zarvel::highlight;
  const hl::HighlightSyntaxes& built = hl::highlight_syntaxes();
  const hl::Syntax* syntax = built.syntaxes.find_by_extension("fea");
  if (syntax == nullptr) syntax = built.syntaxes.find_by_name("Plain Text");
  std::cout << (texts::kUsingSyntax + syntax->name + "\n") << std::flush;
  const hl::Theme& theme = *built.themes.find("base16-ocean.dark");

  constexpr std::size_t kTracedLines = 3;
  // kTracedLines caps how many leading lines come back in first_lines for the trace below.
  auto lines = hl::highlight_json(content, *syntax, theme, kTracedLines, 0, form);
  if (!lines) return Err{std::move(lines).error()};

  // One write, so that traces of calls running side by side do not interleave within a line.
  const std::string trace = hl::trace_lines(content, lines->first_lines, theme);
  // An empty trace prints nothing.
  if (!trace.empty()) std::cout << trace << std::flush;
  return JsonText{std::move(lines->json)};
}

}  // namespace

// Both entry points share highlight_in and differ only in the answer form.
JsonResult highlight_fea(const std::string& content) { return highlight_in(content, highlight::AnswerForm::Pairs); }

JsonResult highlight_fea_spans(const std::string& content) {
  return highlight_in(content, highlight::AnswerForm::Spans);
}

}  // namespace zarvel::app
