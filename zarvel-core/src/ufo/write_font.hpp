#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "durable_swap.hpp"
#include "tree_stamps.hpp"
#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo::detail {

// Writes the whole font as UFO 3 into `folder`, which exists and is empty. Answers the
// writer's message on failure, naming paths below `shown_folder` (where the folder will end
// up); the folder may then hold part of the font. A glyph file whose bytes equal those of the
// file it was read from in `previous` (the folder the font came from; empty for none) is
// linked to it rather than written again. `flushed`, when given: the folder is flushed once
// written, so each file starts on its way to the disk as soon as it is written, and a linked
// file's data is flushed as it is linked; their names are added to `flushed`, which the folder's
// flush then passes over. `modes`, when given: each file written where the font folder held a
// file of that path gets that file's permission bits (a glyph file, that of the file it was read
// from in `previous`). `rewritten`, given when the font was read from `previous`, gets each glyph
// file of `previous` that the font was read from and that was written again rather than linked,
// by its path there.
struct RewrittenGlyph {
  std::string relative;
  const FileSeen* seen;
};
std::optional<std::string> write_font(const Font& font, const std::filesystem::path& folder,
                                      const std::filesystem::path& shown_folder,
                                      const std::filesystem::path& previous = {},
                                      FlushedFiles* flushed = nullptr, const TreeStamps* modes = nullptr,
                                      std::vector<RewrittenGlyph>* rewritten = nullptr);

}  // namespace zarvel::ufo::detail
