#pragma once
// Compact JSON of the summary records: keys in declaration order, absent texts as null.
#include <string>

#include "zarvel/project/font_info.hpp"

namespace zarvel::project {

std::string to_json(const LookupInfo& info);
std::string to_json(const FeatureInfo& info);
std::string to_json(const LanguageSystemInfo& info);
std::string to_json(const FontInfo& info);

}  // namespace zarvel::project
