/*
 * Converts point types to and from their names and prints optional text and point types. Index 0's
 * empty name is what text() gives for a point type whose value is 0.
 */
#include "zarvel/ufo/point.hpp"

#include <array>
#include <ostream>

namespace zarvel::ufo {
namespace {

// By PointType::Value.
constexpr std::array<std::string_view, 5> kTypeNames = {"", "move", "line", "curve", "qcurve"};

}  // namespace

const std::string& OptionalText::value() const {
  if (!text_) throw std::bad_optional_access();
  return *text_;
}

std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
  return text ? out << '"' << *text << '"' : out << "(absent)";
}

// "offcurve" gives the default type. The loop starts at 1, so empty text is refused rather than
// matching index 0's empty name. "curve" is found at index 3.
std::optional<PointType> PointType::from_text(std::string_view text) {
  if (text == "offcurve") return PointType();
  for (std::size_t i = 1; i < kTypeNames.size(); ++i) {
    if (text == kTypeNames[i]) return PointType(static_cast<Value>(i));
  }
  return std::nullopt;
}

std::string_view PointType::text() const { return kTypeNames[value_]; }

std::ostream& operator<<(std::ostream& out, PointType type) {
  return type ? out << '"' << type.text() << '"' : out << "off-curve";
}

}  // namespace zarvel::ufo
