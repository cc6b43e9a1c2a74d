#include "zarvel/compile/preview_result.hpp"

#include <nlohmann/json.hpp>

namespace zarvel::compile {

std::string preview_result_json(std::span<const std::uint8_t> font, const std::vector<FeatureEntry>& features) {
  auto list = nlohmann::json::array();
  for (const auto& f : features) list.push_back({{"enabled", true}, {"table", f.table}, {"tag", f.tag}});
  std::string text = R"({"features":)" + list.dump() + R"(,"fontBytes":[)";
  // The font is the bulk of the answer; its numbers are written directly rather than through
  // one JSON value per byte.
  text.reserve(text.size() + font.size() * 4 + 2);
  char digits[4];
  for (std::size_t i = 0; i < font.size(); ++i) {
    if (i != 0) text.push_back(',');
    unsigned v = font[i];
    std::size_t n = 0;
    if (v >= 100) digits[n++] = static_cast<char>('0' + v / 100);
    if (v >= 10) digits[n++] = static_cast<char>('0' + v / 10 % 10);
    digits[n++] = static_cast<char>('0' + v % 10);
    text.append(digits, n);
  }
  text += "]}";
  return text;
}

}  // namespace zarvel::compile
