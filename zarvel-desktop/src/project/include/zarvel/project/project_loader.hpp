#pragma once
// Loads a UFO folder as a project: reads and parses its feature file, makes the folder and its
// text the project state and announces the summary with "font-loaded".
#include <string>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/project/font_info.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::project {

// Error texts begin "Failed to load UFO: "; a failed load leaves the project state as it was.
// A feature file that does not parse is not an error: it is reported in FontInfo::feaerror.
Result<FontInfo, std::string> load_font_info(app::AppHandle& app, const std::string& path);

// Sends "font-loaded" with the summary when the window is there; the outcome is not reported.
void emit_font_loaded(app::AppHandle& app, const FontInfo& info);

}  // namespace zarvel::project
