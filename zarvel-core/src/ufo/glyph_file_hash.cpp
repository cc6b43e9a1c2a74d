/*
 * Hashes glyph file bytes with 128-bit XXH3, returned as its low and high 64-bit halves.
 */
#include "glyph_file_hash.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zarvel::ufo::detail {

GlyphFileHash hash_glyph_file(std::string_view bytes) {
  const auto hash = XXH3_128bits(bytes.data(), bytes.size());
  return {hash.low64, hash.high64};
}

}  // namespace zarvel::ufo::detail
