#pragma once
// The statement builder with its trace destination chosen by the caller.
#include <cstddef>
#include <optional>

#include "trace_sink.hpp"
#include "zarvel/core/core_error.hpp"
#include "zarvel/core/result.hpp"
#include "zarvel/fea/model.hpp"
#include "zarvel/fea/parse_tree.hpp"

namespace zarvel::fea {

// How many children of `match` are `rule`: a list sized first never leaves its smaller copies
// behind in the file's memory.
inline std::size_t count_children(const RuleMatch& match, Rule rule) {
  std::size_t count = 0;
  for (RuleMatch child : match.children()) {
    if (child.rule() == rule) ++count;
  }
  return count;
}

Result<std::optional<Statement>, CoreError> build_statement(const RuleMatch& match, TraceSink& trace);

}  // namespace zarvel::fea
