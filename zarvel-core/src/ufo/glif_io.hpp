#pragma once
// Glyph files inside the library: parsed in place, written with a reason for refusal.
#include <optional>
#include <string>

#include "zarvel/ufo/font.hpp"

namespace zarvel::ufo::detail {

inline constexpr const char* kObjectLibsKey = "public.objectLibs";

std::optional<Glyph> read_glif(std::string& bytes);

enum class GlifWrite { Ok, InvalidData, ManagedLibKey };
GlifWrite append_glif(std::string& out, const Glyph& glyph);

}  // namespace zarvel::ufo::detail
