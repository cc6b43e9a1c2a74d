#pragma once
// Secrets of one run (the bridge's channel token, the keys of parked payloads): 128 bits from the
// system's random source, as 32 hexadecimal digits.
#include <string>

namespace zarvel::shell {

std::string random_key();

}  // namespace zarvel::shell
