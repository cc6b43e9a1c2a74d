#pragma once
#include <string>
#include <string_view>

namespace zarvel::compile {

// The failure text of a compiler run: both streams (standard output first), each line cut to
// the text after its last "] " (the log prefix) and trimmed, blank lines dropped.
std::string clean_compiler_output(std::string_view stdout_bytes, std::string_view stderr_bytes);

}  // namespace zarvel::compile
