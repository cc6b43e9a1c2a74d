/*
 * Parses GLIF glyph XML of format 1 or 2 into a Glyph, failing the whole parse on any element,
 * attribute or text the format does not allow. read_glif walks the root's children, handing
 * outline to read_outline, which passes contours and components on to their own readers, and lib
 * to read_lib. Each helper writes straight into the shared Glyph and answers false on the first
 * problem, which read_glif turns into nothing. Format 1 anchors, kept as named one-point move
 * contours, become anchors, and a lib's public.objectLibs dictionary is moved out of the lib into
 * object_libs. parse_glif copies its input because read_glif parses its buffer in place.
 */
#include <cstring>
#include <utility>

#include "glif_io.hpp"
#include "numbers.hpp"
#include "plist_xml.hpp"
#include "xml_document.hpp"
#include "zarvel/ufo/glif.hpp"

namespace zarvel::ufo {
namespace detail {
namespace {

// Compares the element name exactly, so case matters.
bool is(const pugi::xml_node& node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// A present but empty attribute gives an empty string, not nothing.
std::optional<std::string> text_attribute(const pugi::xml_node& node, const char* name) {
  const auto attribute = node.attribute(name);
  if (!attribute) return std::nullopt;
  return std::string(attribute.value());
}

// A missing attribute gives nothing; a present one must be a number.
bool number_attribute(const pugi::xml_node& node, const char* name, std::optional<double>& out) {
  const auto attribute = node.attribute(name);
  if (!attribute) return true;
  // A present attribute that does not parse as a number leaves `out` empty and fails the read.
  out = parse_number(attribute.value());
  return out.has_value();
}

// Keeps the field's current value when the attribute is missing, so a Transform field left out
// stays at its default and a glyph's width stays as the Glyph started it.
bool number_attribute(const pugi::xml_node& node, const char* name, double& out) {
  std::optional<double> value;
  if (!number_attribute(node, name, value)) return false;
  if (value) out = *value;
  return true;
}

// Stops at the first present attribute that is not a number; missing ones leave the transform's
// defaults.
bool read_transform(const pugi::xml_node& node, Transform& t) {
  return number_attribute(node, "xScale", t.x_scale) && number_attribute(node, "xyScale", t.xy_scale) &&
         number_attribute(node, "yxScale", t.yx_scale) && number_attribute(node, "yScale", t.y_scale) &&
         number_attribute(node, "xOffset", t.x_offset) && number_attribute(node, "yOffset", t.y_offset);
}

bool read_unicode(const pugi::xml_node& node, Glyph& glyph) {
  const auto hex = trim(node.attribute("hex").value());
  // At most eight hex digits, so the value fits in 32 bits before the range check; "00E9" builds
  // 0, 0, 14, then 14*16+9 = 233.
  if (hex.empty() || hex.size() > 8) return false;
  std::uint32_t value = 0;
  for (const char c : hex) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else return false;
    value = value * 16 + digit;
  }
  // Anything beyond the last Unicode code point is refused.
  if (value > 0x10FFFF) return false;
  // A repeated code is accepted but kept once, so the file's duplicates never reach unicodes.
  for (const auto existing : glyph.unicodes) {
    if (existing == value) return true;
  }
  glyph.unicodes.push_back(value);
  return true;
}

bool read_point(const pugi::xml_node& node, bool identifiers, Point& point) {
  // x and y are required here, unlike number_attribute's rule that a missing attribute is fine.
  if (!node.attribute("x") || !node.attribute("y")) return false;
  std::optional<double> x, y;
  if (!number_attribute(node, "x", x) || !number_attribute(node, "y", y)) return false;
  point.x = *x;
  point.y = *y;
  // An unknown type name, or a smooth value other than yes or no, fails the point; when absent,
  // both keep the Point's defaults.
  if (const auto type = node.attribute("type")) {
    const auto known = PointType::from_text(type.value());
    if (!known) return false;
    point.type = *known;
  }
  if (const auto smooth = node.attribute("smooth")) {
    const std::string_view s = smooth.value();
    if (s != "yes" && s != "no") return false;
    point.smooth = s == "yes";
  }
  if (const auto name = node.attribute("name")) point.name = std::string(name.value());
  // Point identifiers are read only in format 2.
  if (identifiers) {
    if (const auto identifier = node.attribute("identifier")) point.identifier = std::string(identifier.value());
  }
  return true;
}

bool read_contour(const pugi::xml_node& node, bool format2, Glyph& glyph) {
  Contour contour;
  if (format2) contour.identifier = text_attribute(node, "identifier");
  contour.points.reserve(count_child_elements(node));
  for (const auto& child : node.children()) {
    // Any element but point, or any other node that is not blank data, fails the contour.
    if (is_blank_data(child)) continue;
    if (child.type() != pugi::node_element || !is(child, "point")) return false;
    Point point;
    if (!read_point(child, format2, point)) return false;
    contour.points.push_back(std::move(point));
  }
  // Format 1 keeps anchors as one-point "move" contours with a name.
  if (!format2 && contour.points.size() == 1 && contour.points[0].type == PointType::Move && contour.points[0].name) {
    // Only a named one-point move contour in format 1 becomes an Anchor and stays out of the
    // outline; an unnamed one stays a contour.
    Anchor anchor;
    anchor.x = contour.points[0].x;
    anchor.y = contour.points[0].y;
    anchor.name = contour.points[0].name.to_optional();
    glyph.anchors.push_back(std::move(anchor));
    return true;
  }
  glyph.outline.emplace_back(std::move(contour));
  return true;
}

bool read_component(const pugi::xml_node& node, bool format2, Glyph& glyph) {
  Component component;
  const auto base = node.attribute("base");
  // A component needs a non-empty base, and it may have no content other than blank data.
  if (!base || base.value()[0] == '\0') return false;
  component.base = base.value();
  if (!read_transform(node, component.transform)) return false;
  if (format2) component.identifier = text_attribute(node, "identifier");
  for (const auto& child : node.children()) {
    if (!is_blank_data(child)) return false;
  }
  glyph.outline.emplace_back(std::move(component));
  return true;
}

bool read_outline(const pugi::xml_node& node, bool format2, Glyph& glyph) {
  // Reserves for every child element even though format 1 anchors leave the outline, so the
  // capacity can run a little high.
  glyph.outline.reserve(glyph.outline.size() + count_child_elements(node));
  for (const auto& child : node.children()) {
    if (is_blank_data(child)) continue;
    if (child.type() != pugi::node_element) return false;
    if (is(child, "contour")) {
      if (!read_contour(child, format2, glyph)) return false;
    } else if (is(child, "component")) {
      if (!read_component(child, format2, glyph)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool read_lib(const pugi::xml_node& node, Glyph& glyph) {
  pugi::xml_node dict;
  for (const auto& child : node.children()) {
    if (is_blank_data(child)) continue;
    // A second element, or a node that is neither an element nor blank data, fails the lib; the
    // single element must then be a dict.
    if (child.type() != pugi::node_element || dict) return false;
    dict = child;
  }
  if (!dict || !is(dict, "dict")) return false;
  auto value = read_plist_tree(dict, PlistText::LeavesOnly);
  if (!value || value->kind != PlistValue::Kind::Dict) return false;
  glyph.lib = std::move(value->entries);
  // public.objectLibs must be a dict of dicts; it is moved to object_libs and erased from lib,
  // which is the form the writer expects, since it refuses a lib still holding that key.
  if (auto* object_libs = dict_find(glyph.lib, kObjectLibsKey)) {
    if (object_libs->kind != PlistValue::Kind::Dict) return false;
    for (const auto& entry : object_libs->entries) {
      if (entry.value.kind != PlistValue::Kind::Dict) return false;
    }
    glyph.object_libs = std::move(object_libs->entries);
    dict_erase(glyph.lib, kObjectLibsKey);
  }
  return true;
}

}  // namespace

std::optional<Glyph> read_glif(std::string& bytes) {
  pugi::xml_document document;
  if (!parse_xml(document, bytes)) return std::nullopt;
  const auto root = document.document_element();
  if (!is(root, "glyph")) return std::nullopt;
  const std::string_view format = trim(root.attribute("format").value());
  // The format is compared after trimming, so " 2 " counts as 2; every other value, 3 included, is
  // refused.
  if (format != "1" && format != "2") return std::nullopt;
  const bool format2 = format == "2";
  Glyph glyph;
  const auto name = root.attribute("name");
  if (!name || name.value()[0] == '\0') return std::nullopt;
  glyph.name = name.value();

  // advance, note, outline and lib may each appear once: once() sets the flag and answers whether
  // it was unset before, so a second occurrence fails the glyph.
  bool seen_advance = false, seen_note = false, seen_outline = false, seen_lib = false;
  for (const auto& child : root.children()) {
    if (is_blank_data(child)) continue;
    if (child.type() != pugi::node_element) return std::nullopt;
    const auto once = [](bool& seen) { return !std::exchange(seen, true); };
    if (is(child, "advance")) {
      if (!once(seen_advance) || !number_attribute(child, "width", glyph.width) ||
          !number_attribute(child, "height", glyph.height)) {
        return std::nullopt;
      }
    } else if (is(child, "unicode")) {
      if (!read_unicode(child, glyph)) return std::nullopt;
    } else if (is(child, "note")) {
      std::string note;
      if (!once(seen_note) || !element_text(child, note)) return std::nullopt;
      glyph.note = std::move(note);
    } else if (is(child, "outline")) {
      if (!once(seen_outline) || !read_outline(child, format2, glyph)) return std::nullopt;
    } else if (is(child, "lib")) {
      if (!once(seen_lib) || !read_lib(child, glyph)) return std::nullopt;
    } else if (format2 && is(child, "image")) {
      // Only one image is allowed, and image, guideline and anchor elements in a format 1 file
      // fall through to the refusal at the end.
      if (glyph.image) return std::nullopt;
      Image image;
      const auto file_name = child.attribute("fileName");
      if (!file_name || file_name.value()[0] == '\0' || !read_transform(child, image.transform)) return std::nullopt;
      image.file_name = file_name.value();
      image.color = text_attribute(child, "color");
      glyph.image = std::move(image);
    } else if (format2 && is(child, "guideline")) {
      Guideline guideline;
      // Each of x, y and angle may be missing and keeps the Guideline's default; a present one
      // must be a number.
      if (!number_attribute(child, "x", guideline.x) || !number_attribute(child, "y", guideline.y) ||
          !number_attribute(child, "angle", guideline.angle)) {
        return std::nullopt;
      }
      guideline.name = text_attribute(child, "name");
      guideline.color = text_attribute(child, "color");
      guideline.identifier = text_attribute(child, "identifier");
      glyph.guidelines.push_back(std::move(guideline));
    } else if (format2 && is(child, "anchor")) {
      Anchor anchor;
      if (!number_attribute(child, "x", anchor.x) || !number_attribute(child, "y", anchor.y)) return std::nullopt;
      anchor.name = text_attribute(child, "name");
      anchor.color = text_attribute(child, "color");
      anchor.identifier = text_attribute(child, "identifier");
      glyph.anchors.push_back(std::move(anchor));
    } else {
      return std::nullopt;
    }
  }
  return glyph;
}

}  // namespace detail

std::optional<Glyph> parse_glif(std::string_view bytes) {
  // Copied into an owned buffer because read_glif parses the string in place.
  std::string buffer(bytes);
  return detail::read_glif(buffer);
}

}  // namespace zarvel::ufo
