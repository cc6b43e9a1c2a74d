// Any bytes: the glif reader answers a glyph or nothing, never crashes, and whatever it
// reads and can write reads back equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zarvel/ufo/glif.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto glyph = zarvel::ufo::parse_glif(bytes);
  if (!glyph) return 0;
  const auto written = zarvel::ufo::write_glif(*glyph);
  if (!written) return 0;
  const auto again = zarvel::ufo::parse_glif(*written);
  if (!again || !(*again == *glyph)) std::abort();
  return 0;
}
