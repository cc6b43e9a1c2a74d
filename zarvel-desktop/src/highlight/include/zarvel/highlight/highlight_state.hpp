#pragma once
// Highlights a text line by line. The context stack and the colours of the scope stack carry
// over from one line to the next, so a construct left open continues on the following line.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zarvel/core/result.hpp"
#include "zarvel/highlight/syntax.hpp"
#include "zarvel/highlight/theme.hpp"

namespace zarvel::highlight {

class CompiledContexts;

// A piece of text under one scope stack, with that stack's foreground colour.
struct Token {
  std::size_t begin;  // byte offsets
  std::size_t end;
  ColourId colour;
};

class HighlightState {
 public:
  // Both must outlive the state.
  HighlightState(const Syntax& syntax, const Theme& theme);
  ~HighlightState();
  HighlightState(const HighlightState&) = delete;
  HighlightState& operator=(const HighlightState&) = delete;

  // Appends the tokens of `line` (with its line feed, if it has one) to `out`, with offsets
  // counted from `offset`. The line is cut wherever the scope stack changes; empty pieces are
  // dropped and neighbours of equal colour stay apart. Fails on text that is not UTF-8 and on
  // pattern failures (such as runaway backtracking); the state is then unspecified.
  Result<std::monostate, std::string> highlight_line(std::string_view line, std::size_t offset,
                                                     std::vector<Token>& out);

  // Whether the next line would be highlighted alike by both states (same contexts and colours open).
  bool carries_same_as(const HighlightState& other) const {
    return contexts_ == other.contexts_ && colours_ == other.colours_;
  }

 private:
  void push_scopes(const std::vector<ScopeId>& scopes);
  void pop_scopes(std::size_t count);

  const Syntax& syntax_;
  std::unique_ptr<CompiledContexts> patterns_;  // borrowed from the syntax's pool
  std::vector<std::optional<ColourId>> scope_colours_;
  std::vector<ContextId> contexts_;
  std::vector<ColourId> colours_;  // one per scope on the stack
};

}  // namespace zarvel::highlight
