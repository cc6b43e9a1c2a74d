#pragma once
// Turns match trees of block statements and their parts into the document model.
#include <optional>
#include <string>

#include "zarvel/core/core_error.hpp"
#include "zarvel/core/result.hpp"
#include "zarvel/fea/model.hpp"
#include "zarvel/fea/parse_tree.hpp"
#include "zarvel/fea/substitution_trace.hpp"

namespace zarvel::fea {

// A match of inner_statement: a statement, no statement (nullopt), or a Parse error.
// Hands `trace` one line for every substitution, before building it.
Result<std::optional<Statement>, CoreError> parse_statement(const RuleMatch& match, const TraceWriter& trace = {});

// A match of glyph_ref, glyph_unmarked, glyph_name, class_name, cid or inline_class.
Result<std::string, CoreError> parse_glyph_ref(const RuleMatch& match);

Result<MarkClassDef, CoreError> parse_mark_class_def(const RuleMatch& match);

Result<Anchor, CoreError> parse_anchor(const RuleMatch& match);

// Integers that do not fit 32 bits are skipped; missing fields are 0.
ValueRecord parse_value_record(const RuleMatch& match);

}  // namespace zarvel::fea
