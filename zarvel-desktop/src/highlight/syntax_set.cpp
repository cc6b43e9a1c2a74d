/*
 * Holds syntax definitions in the order they were added and looks them up in two ways. By file
 * extension it ignores ASCII case and the latest added wins; by name it must match exactly and the
 * earliest wins. plain_text_syntax builds a minimal fallback with one empty main context.
 */
#include "zarvel/highlight/syntax_set.hpp"

#include <algorithm>

namespace zarvel::highlight {

namespace {

// Only A–Z are folded, so "TXT" matches "txt" but other bytes must be equal, and strings of
// different lengths never match.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

}  // namespace

void SyntaxSet::add(Syntax syntax) { syntaxes_.push_back(std::move(syntax)); }

const Syntax* SyntaxSet::find_by_extension(std::string_view extension) const {
  // Scanning newest first lets a later add override an earlier syntax that claims the same
  // extension.
  for (auto it = syntaxes_.rbegin(); it != syntaxes_.rend(); ++it) {
    for (const std::string& candidate : it->file_extensions) {
      if (equal_ignoring_ascii_case(candidate, extension)) return &*it;
    }
  }
  return nullptr;
}

const Syntax* SyntaxSet::find_by_name(std::string_view name) const {
  for (const Syntax& syntax : syntaxes_) {
    if (syntax.name == name) return &syntax;
  }
  return nullptr;
}

Syntax plain_text_syntax() {
  Syntax syntax;
  syntax.name = "Plain Text";
  syntax.scope = "text.plain";
  syntax.file_extensions = {"txt"};
  syntax.scope_names = {"text.plain"};
  syntax.top_scope = 0;
  syntax.contexts.push_back(Context{"contexts.main", {}, {}});
  syntax.main = 0;
  return syntax;
}

}  // namespace zarvel::highlight
