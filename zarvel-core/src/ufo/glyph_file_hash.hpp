#pragma once
#include <string_view>

#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo::detail {

// The strong hash GlyphFileSeen keeps of a glyph file's bytes (XXH3-128).
struct GlyphFileHash {
  std::uint64_t low = 0, high = 0;
  bool operator==(const GlyphFileHash&) const = default;
};

GlyphFileHash hash_glyph_file(std::string_view bytes);

}  // namespace zarvel::ufo::detail
