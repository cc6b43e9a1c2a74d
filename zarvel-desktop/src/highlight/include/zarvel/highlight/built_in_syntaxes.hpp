#pragma once
// The syntaxes and themes of the feature-file editor, built once per process on first use.
#include "zarvel/highlight/syntax_set.hpp"
#include "zarvel/highlight/theme.hpp"

namespace zarvel::highlight {

struct HighlightSyntaxes {
  SyntaxSet syntaxes;  // "Plain Text", then the feature-file definition
  ThemeSet themes;
};

HighlightSyntaxes build_highlight_syntaxes();

// Built by the first caller while concurrent callers wait; read-only afterwards.
const HighlightSyntaxes& highlight_syntaxes();

}  // namespace zarvel::highlight
