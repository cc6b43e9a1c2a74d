// Any bytes: the plist reader answers a value or nothing, never crashes, and whatever it
// reads and can write reads back equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zarvel/ufo/plist.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto value = zarvel::ufo::parse_plist(bytes);
  if (!value) return 0;
  const auto written = zarvel::ufo::write_plist(*value);
  if (!written) return 0;
  const auto again = zarvel::ufo::parse_plist(*written);
  if (!again || !(*again == *value)) std::abort();
  return 0;
}
