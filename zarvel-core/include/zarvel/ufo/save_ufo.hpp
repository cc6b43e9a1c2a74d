#pragma once
#include <filesystem>
#include <string>
#include <variant>

#include "zarvel/core/result.hpp"
#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo {

// The name written as creator into metainfo.plist.
inline constexpr const char* kWriterCreator = "org.zarvel.ufo";

// Writes the font as a UFO 3 folder at `target`. The folder is built beside the target and
// swapped in only when complete, so a failure leaves an existing folder as it was; files of
// an existing folder that are not part of the font (for example included feature files)
// are carried over. The error is the writer's message.
Result<std::monostate, std::string> save_ufo(const Font& font, const std::filesystem::path& target);

}  // namespace zarvel::ufo
