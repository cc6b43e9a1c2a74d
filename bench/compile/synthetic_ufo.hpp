#pragma once
#include <filesystem>

namespace zarvel::bench {

// Writes a UFO 3 with `glyph_count` outlined glyphs, a kerning feature over classes and a
// ligature feature, so that the compiler has real work of that size.
void write_synthetic_ufo(const std::filesystem::path& ufo, int glyph_count);

}  // namespace zarvel::bench
