/*
 * Builds the editor's syntaxes once per process: "Plain Text", then the feature-file definition
 * loaded from its text, plus the stock themes.
 */
#include "zarvel/highlight/built_in_syntaxes.hpp"

#include <iostream>

#include "zarvel/highlight/fea_syntax.hpp"
#include "zarvel/highlight/syntax_loader.hpp"

namespace zarvel::highlight {

HighlightSyntaxes build_highlight_syntaxes() {
  HighlightSyntaxes built;
  built.syntaxes.add(plain_text_syntax());
  auto fea = load_syntax(fea_syntax_definition());
  if (fea) {
    built.syntaxes.add(std::move(fea).value());
  } else {
    // Cannot happen with the definition as shipped; the text then shows uncoloured.
    std::cerr << "\u274c feature-file syntax definition failed to load: " << fea.error() << '\n';
  }
  built.themes = stock_themes();
  return built;
}

const HighlightSyntaxes& highlight_syntaxes() {
  // A function-local static is initialised exactly once, and callers that arrive meanwhile wait
  // for it.
  static const HighlightSyntaxes built = build_highlight_syntaxes();
  return built;
}

}  // namespace zarvel::highlight
