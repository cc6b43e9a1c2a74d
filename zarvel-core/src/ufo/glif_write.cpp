/*
 * Serializes a Glyph as format 2 GLIF XML appended to a caller's string, writing advance,
 * unicodes, note, image, guidelines, anchors, outline and lib in that order. An Attributes builder
 * writes each attribute and records, without stopping, any text that is_xml_text rejects and any
 * number append_number refuses; append_glif checks that record only at the end, while a bad note,
 * contour or lib returns at once. On any refusal the string keeps what was already appended, and
 * write_glif drops it.
 */
#include <cstdio>

#include "glif_io.hpp"
#include "numbers.hpp"
#include "plist_xml.hpp"
#include "xml_text.hpp"
#include "zarvel/ufo/glif.hpp"

namespace zarvel::ufo {
namespace detail {
namespace {

// Builds one element's attributes, remembering whether any value could not be written.
class Attributes {
 public:
  // Holds a reference to the output, so it must not outlive the string; one builder serves all of
  // an element's attributes, or a whole glyph.
  explicit Attributes(std::string& out) : out_(out) {}
  void text(const char* name, const std::optional<std::string>& value) {
    if (value) text(name, std::string_view(*value));
  }
  void text(const char* name, const OptionalText& value) {
    if (value) text(name, std::string_view(*value));
  }
  void text(const char* name, std::string_view value) {
    // Rejected text is still appended; only ok() records the problem.
    if (!is_xml_text(value)) ok_ = false;
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    append_escaped_attribute(out_, value);
    out_ += '"';
  }
  void number(const char* name, const std::optional<double>& value) {
    if (value) number(name, *value);
  }
  void number(const char* name, double value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    if (!append_number(out_, value)) ok_ = false;
    out_ += '"';
  }
  void transform(const Transform& t) {
    // Only fields that differ from a default Transform are written, so an identity transform gives
    // no attributes, and the reader, which keeps defaults for missing ones, rebuilds it.
    const Transform identity;
    if (t.x_scale != identity.x_scale) number("xScale", t.x_scale);
    if (t.xy_scale != identity.xy_scale) number("xyScale", t.xy_scale);
    if (t.yx_scale != identity.yx_scale) number("yxScale", t.yx_scale);
    if (t.y_scale != identity.y_scale) number("yScale", t.y_scale);
    if (t.x_offset != identity.x_offset) number("xOffset", t.x_offset);
    if (t.y_offset != identity.y_offset) number("yOffset", t.y_offset);
  }
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  std::string& out_;
  bool ok_ = true;
};

bool append_contour(std::string& out, const Contour& contour) {
  out += "\t\t<contour";
  Attributes attributes(out);
  attributes.text("identifier", contour.identifier);
  // A contour with no points becomes a self-closing element.
  if (contour.points.empty()) {
    out += "/>\n";
    return attributes.ok();
  }
  out += ">\n";
  for (const auto& point : contour.points) {
    out += "\t\t\t<point";
    attributes.number("x", point.x);
    attributes.number("y", point.y);
    // The type text comes from the PointType itself and does not pass through is_xml_text.
    if (point.type) {
      out += " type=\"";
      out += point.type.text();
      out += '"';
    }
    // smooth is written only when true.
    if (point.smooth) out += " smooth=\"yes\"";
    attributes.text("name", point.name);
    attributes.text("identifier", point.identifier);
    out += "/>\n";
  }
  out += "\t\t</contour>\n";
  return attributes.ok();
}

}  // namespace

GlifWrite append_glif(std::string& out, const Glyph& glyph) {
  // The reader moves public.objectLibs out of lib and this writer adds it back from object_libs,
  // so a lib holding the key itself is refused before anything is appended.
  if (dict_find(glyph.lib, kObjectLibsKey)) return GlifWrite::ManagedLibKey;
  Attributes attributes(out);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph";
  attributes.text("name", std::string_view(glyph.name));
  out += " format=\"2\">\n";
  // Advance is left out when both values are zero, and each value is written only when it is
  // nonzero.
  if (glyph.width != 0 || glyph.height != 0) {
    out += "\t<advance";
    if (glyph.width != 0) attributes.number("width", glyph.width);
    if (glyph.height != 0) attributes.number("height", glyph.height);
    out += "/>\n";
  }
  for (const auto code : glyph.unicodes) {
    char hex[16];
    // At least four uppercase hex digits: 233 gives "00E9", 128512 gives "1F600".
    std::snprintf(hex, sizeof hex, "%04X", code);
    out += "\t<unicode hex=\"";
    out += hex;
    out += "\"/>\n";
  }
  if (glyph.note) {
    // A note that cannot be written returns before any of it is appended.
    if (!is_xml_text(*glyph.note)) return GlifWrite::InvalidData;
    out += "\t<note>";
    append_escaped_text(out, *glyph.note);
    out += "</note>\n";
  }
  if (glyph.image) {
    out += "\t<image";
    attributes.text("fileName", std::string_view(glyph.image->file_name));
    attributes.transform(glyph.image->transform);
    attributes.text("color", glyph.image->color);
    out += "/>\n";
  }
  for (const auto& guideline : glyph.guidelines) {
    out += "\t<guideline";
    attributes.number("x", guideline.x);
    attributes.number("y", guideline.y);
    attributes.number("angle", guideline.angle);
    attributes.text("name", guideline.name);
    attributes.text("color", guideline.color);
    attributes.text("identifier", guideline.identifier);
    out += "/>\n";
  }
  for (const auto& anchor : glyph.anchors) {
    out += "\t<anchor";
    attributes.number("x", anchor.x);
    attributes.number("y", anchor.y);
    attributes.text("name", anchor.name);
    attributes.text("color", anchor.color);
    attributes.text("identifier", anchor.identifier);
    out += "/>\n";
  }
  if (!glyph.outline.empty()) {
    out += "\t<outline>\n";
    for (const auto& element : glyph.outline) {
      if (const auto* contour = std::get_if<Contour>(&element)) {
        if (!append_contour(out, *contour)) return GlifWrite::InvalidData;
      } else {
        // Any outline element that is not a Contour is taken as a Component.
        const auto& component = std::get<Component>(element);
        out += "\t\t<component";
        attributes.text("base", std::string_view(component.base));
        attributes.transform(component.transform);
        attributes.text("identifier", component.identifier);
        out += "/>\n";
      }
    }
    out += "\t</outline>\n";
  }
  if (!glyph.lib.empty() || !glyph.object_libs.empty()) {
    // The object libs go back under public.objectLibs in a copy of lib, the form that read_lib
    // splits apart.
    auto lib = PlistValue::dict(glyph.lib);
    if (!glyph.object_libs.empty()) lib.entries.push_back({kObjectLibsKey, PlistValue::dict(glyph.object_libs)});
    out += "\t<lib>\n";
    if (!append_plist_element(out, lib, 2)) return GlifWrite::InvalidData;
    out += "\t</lib>\n";
  }
  out += "</glyph>\n";
  // Attribute problems collected across the whole glyph are reported only here.
  return attributes.ok() ? GlifWrite::Ok : GlifWrite::InvalidData;
}

}  // namespace detail

std::optional<std::string> write_glif(const Glyph& glyph) {
  std::string out;
  // Any refusal, InvalidData or ManagedLibKey, gives nothing rather than the partial text.
  if (detail::append_glif(out, glyph) != detail::GlifWrite::Ok) return std::nullopt;
  return out;
}

}  // namespace zarvel::ufo
