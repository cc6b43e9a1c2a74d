#pragma once
#include <filesystem>

namespace zarvel::ufo::detail {

// Copies into `written` (a folder the writer has just filled) every entry of the font
// folder `existing` that the writer does not itself produce, by exact name: other tools'
// files, feature files the font includes, folders named like layers that the font does not
// list, glyph files a layer's contents.plist does not list, names that differ from the
// writer's only in letter case. Left out are the writer's own files it no longer writes (a
// deleted layer, an emptied store, listed glyphs that are gone). Links are copied as links.
bool carry_over(const std::filesystem::path& existing, const std::filesystem::path& written);

}  // namespace zarvel::ufo::detail
