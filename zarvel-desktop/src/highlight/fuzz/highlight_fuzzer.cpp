// Highlighting must end, and end well, on any text and any definition: bytes that are not UTF-8,
// runaway patterns, rules that match nothing or push for ever.
//
// First byte even: the rest is feature text for the built-in definition, rendered to JSON and the
// trace notation. Odd: the rest is a definition, a NUL byte, then the text to highlight with it;
// skipping positions by start bytes must not change the tokens.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/highlight/built_in_syntaxes.hpp"
#include "zarvel/highlight/highlight_text.hpp"
#include "zarvel/highlight/syntax_loader.hpp"

namespace {

using zarvel::highlight::HighlightedText;

std::optional<HighlightedText> render(std::string_view text, const zarvel::highlight::Syntax& syntax,
                                      const zarvel::highlight::Theme& theme) {
  auto lines = zarvel::highlight::highlight_text(text, syntax, theme);
  if (!lines) return std::nullopt;
  std::size_t covered = 0;
  for (const auto& token : lines->tokens) {
    if (token.begin != covered || token.end <= token.begin) __builtin_trap();  // tokens tile the text
    covered = token.end;
  }
  if (covered != text.size()) __builtin_trap();
  std::string json;
  for (std::size_t line = 0; line < lines->line_count(); ++line) {
    zarvel::highlight::append_json_line(json, text, lines->line(line), theme);
    if (line < 3) (void)zarvel::highlight::debug_notation(text, lines->line(line), theme);
  }
  return std::move(lines).value();
}

}  // namespace

// Editors hold files of megabytes and lines of any length, so inputs may grow well past
// libFuzzer's 4 KB default; the default goes first so that a -max_len on the command line wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static std::string max_len = "-max_len=65536";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + (args.empty() ? 0 : 1), max_len.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto& built = zarvel::highlight::highlight_syntaxes();
  const auto& theme = *built.themes.find("base16-ocean.dark");
  if ((data[0] & 1U) == 0) {
    (void)render(input, *built.syntaxes.find_by_extension("fea"), theme);
    return 0;
  }
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  auto filtered = zarvel::highlight::load_syntax(input.substr(0, split), {true});
  auto plain = zarvel::highlight::load_syntax(input.substr(0, split), {false});
  if (filtered.ok() != plain.ok()) __builtin_trap();
  if (!filtered) return 0;
  const auto a = render(input.substr(split + 1), *filtered, theme);
  const auto b = render(input.substr(split + 1), *plain, theme);
  if (!a || !b) return 0;  // a runaway pattern may give up at a position the filter skips
  if (a->tokens.size() != b->tokens.size() || a->line_starts != b->line_starts) __builtin_trap();
  for (std::size_t i = 0; i < a->tokens.size(); ++i) {
    const auto& x = a->tokens[i];
    const auto& y = b->tokens[i];
    if (x.begin != y.begin || x.end != y.end || x.colour != y.colour) __builtin_trap();
  }
  return 0;
}
