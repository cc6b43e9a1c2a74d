#pragma once
// Raw bytes that travel beside a JSON text instead of inside it: a byte list written as JSON
// numbers costs about four times its size to cross into the page and much more to read there.
// The text holds bytes_marker(i) where attachment i belongs; the page's bridge puts a Uint8Array
// with those bytes in the marker's place before anyone sees the value.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarvel::shell {

// Shared and never changed: one buffer serves an event and an answer, and is parked as it is.
// (A fresh copy of a megabyte costs milliseconds here, most of it faulting in new pages.)
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using Attachments = std::vector<SharedBytes>;

// The member that marks an attachment; the bridge script uses the same name.
inline constexpr const char* kBytesMarkerKey = "__zarvel_bytes__";

// {"__zarvel_bytes__":i}
inline std::string bytes_marker(std::size_t index) {
  return std::string("{\"") + kBytesMarkerKey + "\":" + std::to_string(index) + "}";
}

}  // namespace zarvel::shell
