// The native core's answer in the shape the page's module gives (page_outcome.hpp), for comparing
// the two: reads a JSON array of feature texts on standard input and prints a JSON array of
// outcomes, {ok, language_systems, features, lookups, glyph_classes, mark_classes} or {ok, error}.
#include <cstddef>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "page_outcome.hpp"

namespace {

nlohmann::json to_json(const zarvel::page::PageOutcome& outcome) {
  if (!outcome.ok) return {{"ok", false}, {"error", outcome.error}};
  nlohmann::json systems = nlohmann::json::array();
  for (const auto& [script, language] : outcome.language_systems) systems.push_back({{"script", script}, {"language", language}});
  return {{"ok", true},
          {"language_systems", systems},
          {"features", outcome.features},
          {"lookups", outcome.lookups},
          {"glyph_classes", outcome.glyph_classes},
          {"mark_classes", outcome.mark_classes}};
}

}  // namespace

int main() {
  std::string input;
  char chunk[1 << 16];
  while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) input.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
  const auto texts = nlohmann::json::parse(input, nullptr, false);
  if (!texts.is_array()) {
    std::cerr << "expected a JSON array of texts on standard input\n";
    return 2;
  }
  nlohmann::json out = nlohmann::json::array();
  for (const auto& text : texts) out.push_back(to_json(zarvel::page::page_outcome(text.get<std::string>())));
  std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return 0;
}
