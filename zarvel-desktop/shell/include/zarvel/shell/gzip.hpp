#pragma once
// Fast gzip for the bridge's big payloads: JSON text shrinks several times, and the transfer into
// the page, not the (de)compression, is what costs.
#include <string>
#include <string_view>

namespace zarvel::shell {

std::string gzip_fast(std::string_view data);

}  // namespace zarvel::shell
