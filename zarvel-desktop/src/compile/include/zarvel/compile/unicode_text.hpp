#pragma once
#include <string>
#include <string_view>

namespace zarvel::compile {

// Decodes bytes as UTF-8; every maximal invalid sequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Strips Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace zarvel::compile
