#pragma once
// One outline point, kept small: an outline holds tens of thousands of them.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "zarvel/ufo/optional_text.hpp"

namespace zarvel::ufo {

// The segment a point ends; off-curve is the absent type and tests false.
class PointType {
 public:
  enum Value : std::uint8_t { OffCurve, Move, Line, Curve, QCurve };

  PointType() = default;
  PointType(Value value) : value_(value) {}  // so `point.type = PointType::Curve` reads naturally

  // The type named in a glyph file ("move", "line", "offcurve", "curve", "qcurve"); nothing for
  // any other text.
  static std::optional<PointType> from_text(std::string_view text);
  // The name a glyph file uses; empty for off-curve, which is written without a type.
  [[nodiscard]] std::string_view text() const;
  [[nodiscard]] Value value() const { return value_; }
  explicit operator bool() const { return value_ != OffCurve; }

  friend bool operator==(PointType a, PointType b) { return a.value_ == b.value_; }
  friend bool operator==(PointType a, Value b) { return a.value_ == b; }
  friend bool operator==(PointType a, std::string_view text) { return a && a.text() == text; }
  friend bool operator==(PointType a, const char* text) { return a == std::string_view(text); }

 private:
  Value value_ = OffCurve;
};

std::ostream& operator<<(std::ostream& out, PointType type);

struct Point {
  double x = 0;
  double y = 0;
  OptionalText name;
  OptionalText identifier;
  PointType type;
  bool smooth = false;
  bool operator==(const Point&) const = default;
};

}  // namespace zarvel::ufo
