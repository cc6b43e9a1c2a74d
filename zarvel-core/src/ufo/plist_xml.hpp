#pragma once
// Plist values inside XML, shared by the plist files and the glyph lib of glif files.
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "zarvel/ufo/plist.hpp"

namespace zarvel::ufo::detail {

// One value element (<dict>, <array>, <string>, ...); nothing when it is malformed or
// nested deeper than any real file needs (deep recursion would exhaust the stack).
std::optional<PlistValue> read_plist_element(const pugi::xml_node& element, int depth = 0);
inline constexpr int kMaxPlistDepth = 256;

// Appends the value's element, starting on a fresh line at `depth` tabs; false when a
// value cannot be represented.
bool append_plist_element(std::string& out, const PlistValue& value, int depth);

}  // namespace zarvel::ufo::detail
