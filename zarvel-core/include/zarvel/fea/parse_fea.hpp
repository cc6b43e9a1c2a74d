#pragma once
// The one entry point for feature text: the whole file in, a FeaFile or a Parse error out.
#include <string_view>

#include "zarvel/core/core_error.hpp"
#include "zarvel/core/result.hpp"
#include "zarvel/fea/model.hpp"

namespace zarvel::fea {

Result<FeaFile, CoreError> parse_fea(std::string_view text);

}  // namespace zarvel::fea
