/*
 * Reads and writes the font's family and style names as string entries of its font info
 * dictionary; a getter gives nothing when its key is missing or holds a value of any other kind,
 * such as a number.
 */
#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo {
namespace {

std::optional<std::string> info_text(const PlistDict& info, std::string_view key) {
  const auto* value = dict_find(info, key);
  if (value == nullptr || value->kind != PlistValue::Kind::String) return std::nullopt;
  return value->text;
}

}  // namespace

std::optional<std::string> Font::family_name() const { return info_text(font_info, "familyName"); }
std::optional<std::string> Font::style_name() const { return info_text(font_info, "styleName"); }
void Font::set_family_name(std::string name) { dict_set(font_info, "familyName", PlistValue::string(std::move(name))); }
void Font::set_style_name(std::string name) { dict_set(font_info, "styleName", PlistValue::string(std::move(name))); }

}  // namespace zarvel::ufo
