#pragma once
// The one entry point for feature text: the whole file in, a FeaFile or a Parse error out.
#include <string_view>

#include "zarvel/core/core_error.hpp"
#include "zarvel/core/result.hpp"
#include "zarvel/fea/model.hpp"
#include "zarvel/fea/substitution_trace.hpp"

namespace zarvel::fea {

// `trace` gets the substitution trace lines once the whole text has matched the grammar; a text
// with a syntax error gives none.
Result<FeaFile, CoreError> parse_fea(std::string_view text, const TraceWriter& trace = {});

}  // namespace zarvel::fea
