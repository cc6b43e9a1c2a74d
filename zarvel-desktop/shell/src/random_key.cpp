/*
 * Draws 16 bytes from the kernel's getrandom, retrying short reads and calls interrupted by EINTR,
 * and spells them as 32 lowercase hex digits; any other failure throws std::runtime_error.
 */
#include "zarvel/shell/random_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace zarvel::shell {

std::string random_key() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes from the system");
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (const auto b : bytes) {
    // High nibble first, so the byte 0xa7 becomes "a7".
    key += kDigits[b >> 4];
    key += kDigits[b & 15];
  }
  return key;
}

}  // namespace zarvel::shell
