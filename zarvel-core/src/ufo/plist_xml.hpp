#pragma once
// Plist values inside XML, shared by the plist files and the glyph lib of glif files.
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "zarvel/ufo/plist.hpp"

namespace zarvel::ufo::detail {

// Which text a value element takes, as the reference reader (fontTools' plistlib) has it: a
// whole file gives an element the text since the last element began inside it
// (`<key>a<b>c</b>d</key>` is "cd"); a glyph's lib, read from a tree, gives only an element
// without children its text.
enum class PlistText { AllSinceLastStart, LeavesOnly };

// The value of the plist elements in the tree at `root` (<plist> or a value element), read the
// way the reference reader reads it: elements it does not know are passed over, what it refuses
// is refused (a key outside a dictionary, a key without a value, a value without a key). Nothing
// as well for nesting deeper than XML readers allow (deep recursion would exhaust the stack).
// `elements_in_text`, when given, is set when an element other than a dictionary or an array
// holds elements, whose neighbouring text the value may take.
std::optional<PlistValue> read_plist_tree(const pugi::xml_node& root, PlistText text,
                                          bool* elements_in_text = nullptr);
inline constexpr int kMaxPlistDepth = 256;

// Appends the value's element, starting on a fresh line at `depth` tabs; false when a
// value cannot be represented.
bool append_plist_element(std::string& out, const PlistValue& value, int depth);

}  // namespace zarvel::ufo::detail
