#pragma once
#include <string>
#include <system_error>

namespace zarvel {

// The platform's message with its code, e.g. "No such file or directory (os error 2)".
inline std::string os_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace zarvel
