#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zarvel::ufo::detail {

// Copies into `written` (a folder the writer has just filled) every entry of the font
// folder `existing` that the writer does not itself produce, by exact name: other tools'
// files, feature files the font includes, folders named like layers that the font does not
// list (in a format 2 font, which has no layers, those its layercontents.plist lists but the
// reader could not read as layers), glyph files a layer's contents.plist does not list, folders
// inside the images store, folders of the data store that hold no file, names that differ from
// the writer's only in letter case. Left out are the writer's own files it no longer writes (a
// deleted layer, an emptied store, listed glyphs that are gone). Links are copied as links. An
// entry of the writer's that is a folder where the writer puts a file, or a file where it puts a
// folder, is refused: replacing it would lose it. Answers what could not be copied and why, or
// nothing; `carried` gets the path of each entry copied, relative to the folders.
std::optional<std::string> carry_over(const std::filesystem::path& existing, const std::filesystem::path& written,
                                      std::vector<std::string>& carried);

}  // namespace zarvel::ufo::detail
