#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zarvel/compile/font_features.hpp"

namespace zarvel::compile {

// The compile result as compact JSON with its members in ascending key order:
// {"features":[{"enabled":true,"table":"GSUB","tag":"liga"},...],"fontBytes":[0,1,...]}
std::string preview_result_json(std::span<const std::uint8_t> font, const std::vector<FeatureEntry>& features);

}  // namespace zarvel::compile
