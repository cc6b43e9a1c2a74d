#pragma once
// Compiles a UFO with the side-car compiler "fontc" on a private copy in a temporary folder.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "zarvel/compile/compiler_host.hpp"
#include "zarvel/compile/temp_dir.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::compile {

using FontBytes = std::vector<std::uint8_t>;

// fontc reports through env_logger; this filter limits it to warnings and errors.
inline constexpr const char* kLogFilterVariable = "RUST_LOG";
inline constexpr const char* kLogFilterValue = "warn";

// A feature file can make the compiler read forever (an include of a pipe or a device), so it
// runs within bounds far above what a real font needs.
inline constexpr std::chrono::seconds kCompileTimeout{300};
inline constexpr std::uint64_t kCompileMemoryBytes = std::uint64_t{4} << 30;
inline constexpr std::size_t kCompileOutputBytes = std::size_t{16} << 20;

// The compiled TrueType bytes, or one error text. The feature text, trimmed, replaces the
// copy's features.fea unless it is blank. The compiler works in an output folder of its own
// beside the copy, and only that folder is searched for the font. Runs the compiler on the
// calling thread and waits for it; hold no lock while calling. The temporary folder is gone
// when this returns or throws.
Result<FontBytes, std::string> compile_font_with_sidecar(CompilerHost& host, std::string ufo_path,
                                                         std::string fea_text);

// A compiled font with the temporary folder it was made in, which goes when `folder` does.
struct CompiledFont {
  FontBytes bytes;
  TempDir folder;
};

// compile_font_with_sidecar for a caller that sends the font on before the folder is removed
// (removing the copy of a large font takes longer than delivering the font). On failure the
// folder is gone when this returns or throws.
Result<CompiledFont, std::string> compile_font_keeping_folder(CompilerHost& host, std::string ufo_path,
                                                              std::string fea_text);

}  // namespace zarvel::compile
