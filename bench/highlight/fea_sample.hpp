#pragma once
// Feature-file text shaped like a real font's: language systems, glyph classes, kerning pairs
// and class kerning with value records, ligature and contextual lookups, comments, a name table.
#include <cstddef>
#include <string>

namespace zarvel::bench {

std::string fea_sample(std::size_t line_count);

}  // namespace zarvel::bench
