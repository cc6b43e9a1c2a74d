#pragma once
// The statement builder with its trace destination chosen by the caller.
#include <optional>

#include "trace_sink.hpp"
#include "zarvel/core/core_error.hpp"
#include "zarvel/core/result.hpp"
#include "zarvel/fea/model.hpp"
#include "zarvel/fea/parse_tree.hpp"

namespace zarvel::fea {

Result<std::optional<Statement>, CoreError> build_statement(const RuleMatch& match, TraceSink& trace);

}  // namespace zarvel::fea
