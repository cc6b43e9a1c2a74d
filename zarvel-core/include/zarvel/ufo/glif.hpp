#pragma once
// One glyph file (.glif), formats 1 and 2 in, format 2 out.
#include <optional>
#include <string>
#include <string_view>

#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo {

// Nothing when the bytes are not a well-formed glyph.
std::optional<Glyph> parse_glif(std::string_view bytes);
// Nothing when the glyph holds a value that cannot be written (bad text, non-finite number,
// or a lib that sets "public.objectLibs" itself).
std::optional<std::string> write_glif(const Glyph& glyph);

}  // namespace zarvel::ufo
