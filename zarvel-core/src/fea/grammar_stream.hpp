#pragma once
// Whole-file grammar runs for the document parse, which never needs the whole match tree.
#include <optional>
#include <string_view>

#include "zarvel/fea/parse_tree.hpp"
#include "zarvel/fea/syntax_error.hpp"

namespace zarvel::fea {

class TopLevelSink {
 public:
  virtual ~TopLevelSink() = default;
  // One top-level `statement` match; its tree is dropped when this returns.
  virtual void statement(const RuleMatch& match) = 0;
};

// Runs `file` over `text` building no tree; the syntax error, or nothing when the text matches.
std::optional<SyntaxError> check_file(std::string_view text);

// Runs `file` over `text`, handing each top-level statement to `sink` in source order as it
// matches; whether the whole text matched. Records no failures: check_file reports them.
bool stream_file(std::string_view text, TopLevelSink& sink);

}  // namespace zarvel::fea
