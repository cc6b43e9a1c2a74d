#pragma once
// Reads a UFO folder as a project: its names and glyphs, and its feature file read and parsed.
#include <string>

#include "zarvel/core/result.hpp"
#include "zarvel/fea/substitution_trace.hpp"
#include "zarvel/project/font_info.hpp"

namespace zarvel::project {

// Error texts begin "Failed to load UFO: ". A feature file that does not parse is not an error:
// it is reported in FontInfo::feaerror. `trace` gets the parser's substitution trace.
Result<FontInfo, std::string> read_font_info(const std::string& path, const fea::TraceWriter& trace);

}  // namespace zarvel::project
