#include "zarvel/shell/local_origin.hpp"

namespace zarvel::shell {

std::optional<std::string> local_origin_of(std::string_view url, const std::vector<std::string>& origins) {
  for (const auto& origin : origins) {
    if (origin.empty() || !url.starts_with(origin)) continue;
    // The origin must end where the URL's authority ends: "app://localhost@elsewhere/" and
    // "http://localhost:30001/" are other origins.
    if (url.size() == origin.size()) return origin;
    const char next = url[origin.size()];
    if (next == '/' || next == '?' || next == '#') return origin;
  }
  return std::nullopt;
}

}  // namespace zarvel::shell
