#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo::detail {

// Writes the whole font as UFO 3 into `folder`, which exists and is empty. Answers the
// writer's message on failure, naming paths below `shown_folder` (where the folder will end
// up); the folder may then hold part of the font.
std::optional<std::string> write_font(const Font& font, const std::filesystem::path& folder,
                                      const std::filesystem::path& shown_folder);

// Whether a top-level entry of a UFO folder is one the writer produces (or deliberately
// leaves out), as opposed to a file of the user's or of another tool.
bool is_written_by_writer(std::string_view top_level_name);

// "glyphs" or "glyphs.*", compared without case.
bool is_layer_folder_name(std::string_view top_level_name);

}  // namespace zarvel::ufo::detail
