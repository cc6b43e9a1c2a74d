#pragma once
// Bringing the data of UFO format 1 and 2 sources up to format 3 in memory.
#include <optional>
#include <set>
#include <string>

#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo::detail {

// Renames and converts the font-info keys of format 1. False when a value cannot be converted.
bool upgrade_font_info_v1(PlistDict& info);

// Format 3 wants whole (and some non-negative) numbers where format 2 allowed any.
// False when such a key holds no number.
bool upgrade_font_info_v2(PlistDict& info);

// Moves the PostScript hint data that format 1 kept in the lib into the font info.
// Answers the reason when it cannot.
std::optional<std::string> upgrade_lib_hints_v1(PlistDict& lib, PlistDict& info);

// Gives the kerning groups referenced by older kerning the "public.kern1." and
// "public.kern2." names, keeping the old groups. `glyph_names` are the default layer's.
void upgrade_kerning_groups(Groups& groups, Kerning& kerning, const std::set<std::string>& glyph_names);

}  // namespace zarvel::ufo::detail
