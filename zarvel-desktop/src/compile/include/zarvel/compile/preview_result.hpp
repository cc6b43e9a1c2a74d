#pragma once
#include <string>
#include <vector>

#include "zarvel/compile/font_features.hpp"

namespace zarvel::compile {

// The compile result as compact JSON with its members in ascending key order, the font itself
// standing as the marker of the first byte attachment:
// {"features":[{"enabled":true,"table":"GSUB","tag":"liga"},...],"fontBytes":{"__zarvel_bytes__":0}}
std::string preview_result_json(const std::vector<FeatureEntry>& features);

}  // namespace zarvel::compile
