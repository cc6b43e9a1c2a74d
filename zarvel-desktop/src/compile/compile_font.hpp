#pragma once
// Compiles a UFO with the side-car compiler "fontc" on a private copy in a temporary folder.
#include <string>

#include "app_handle.hpp"
#include "whole_file.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::compile {

// fontc reports through env_logger; this filter limits it to warnings and errors.
inline constexpr const char* kLogFilterVariable = "RUST_LOG";
inline constexpr const char* kLogFilterValue = "warn";

// The compiled TrueType bytes, or one error text. The feature text, trimmed, replaces the
// copy's features.fea unless it is blank. Runs the compiler on the calling thread and waits
// for it; hold no lock while calling. The temporary folder is gone when this returns or throws.
Result<FontBytes, std::string> compile_font_with_sidecar(app::AppHandle& app, std::string ufo_path,
                                                         std::string fea_text);

}  // namespace zarvel::compile
