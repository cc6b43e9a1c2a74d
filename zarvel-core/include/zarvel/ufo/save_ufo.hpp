#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "zarvel/core/result.hpp"
#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo {

// The name written as creator into metainfo.plist.
inline constexpr const char* kWriterCreator = "org.zarvel.ufo";

struct SaveOptions {
  // The font folder whose other files (included feature files, other tools' files) the
  // saved folder keeps. Unset: the target's own. Saving a font under a new name sets it to
  // the folder the font came from, so an existing folder at the target is replaced whole.
  std::optional<std::filesystem::path> carry_over_from;
  // Forces the written folder to the disk before it replaces the old one, so a power cut
  // leaves one of the two whole. A scratch copy nobody must keep may skip it.
  bool flush_to_disk = true;
};

// Writes the font as a UFO 3 folder at `target`. The folder is built beside the target, closed
// to others while it is filled, flushed to disk and swapped in whole only when complete, so a
// failure or crash leaves an existing folder as it was; files of the `carry_over_from` folder
// that are not part of the font are carried over. The replaced folder is removed after the
// answer (see wait_for_pending_removals); work folders a killed save left behind are removed by
// the next save of the same font. Where the file system cannot exchange two folders in one step,
// the old one is moved aside for a moment: a save killed then leaves nothing at `target`, and the
// next load_ufo or save_ufo of that path puts the font back first (a save that finds it so
// answers that, and saves nothing). The error is the writer's message.
Result<std::monostate, std::string> save_ufo(const Font& font, const std::filesystem::path& target,
                                             const SaveOptions& options = {});

// Waits until every replaced folder that saves are removing in the background is gone.
void wait_for_pending_removals();

}  // namespace zarvel::ufo
