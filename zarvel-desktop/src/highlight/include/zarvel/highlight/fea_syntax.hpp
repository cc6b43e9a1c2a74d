#pragma once
#include <string_view>

namespace zarvel::highlight {

// The Sublime-syntax definition of the feature-file language that the editor colours with.
std::string_view fea_syntax_definition();

}  // namespace zarvel::highlight
