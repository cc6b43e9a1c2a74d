#pragma once
// The grammar run: the whole text from one entry rule to a match tree, or a syntax error.
#include <string_view>

#include "zarvel/core/result.hpp"
#include "zarvel/fea/parse_tree.hpp"
#include "zarvel/fea/rule.hpp"
#include "zarvel/fea/syntax_error.hpp"

namespace zarvel::fea {

class FeaParser {
 public:
  // Matches `entry` at the start of `text`. The tree's top holds the entry's match (none for
  // silent rules); it refers to `text`, which must outlive it. Only `file` must reach the end.
  // Texts of 4 GiB or more are refused with an error at position 0.
  static Result<ParseTree, SyntaxError> parse(Rule entry, std::string_view text);
};

}  // namespace zarvel::fea
