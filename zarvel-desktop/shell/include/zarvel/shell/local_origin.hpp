#pragma once
// Which of the program's own origins (e.g. "app://localhost", "http://localhost:3000") a URL
// belongs to. Navigation, requests and events all go by the exact origin: scheme, host and port.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::shell {

// The origin `url` belongs to, or nothing when it belongs to none of `origins`.
std::optional<std::string> local_origin_of(std::string_view url, const std::vector<std::string>& origins);

}  // namespace zarvel::shell
