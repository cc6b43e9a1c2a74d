/*
 * Builds the preview JSON by hand around a feature list dumped by the library, with every entry
 * enabled and the font's byte marker at index 0.
 */
#include "zarvel/compile/preview_result.hpp"

#include <nlohmann/json.hpp>

#include "zarvel/shell/byte_attachments.hpp"

namespace zarvel::compile {

std::string preview_result_json(const std::vector<FeatureEntry>& features) {
  auto list = nlohmann::json::array();
  for (const auto& f : features) list.push_back({{"enabled", true}, {"table", f.table}, {"tag", f.tag}});
  return R"({"features":)" + list.dump() + R"(,"fontBytes":)" + shell::bytes_marker(0) + "}";
}

}  // namespace zarvel::compile
