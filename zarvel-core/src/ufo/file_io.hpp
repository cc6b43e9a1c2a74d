#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zarvel/io/whole_file.hpp"

namespace zarvel::ufo::detail {

using io::kMaxFileBytes;
using io::read_file;
using io::ReadProblem;

// XML files (plists, glyphs) take several times their size once parsed, so they get less.
inline constexpr std::uintmax_t kMaxXmlBytes = std::uintmax_t{256} << 20;

// A sentence about the problem for the file shown as `shown` (a path relative to the font),
// or nothing for Missing, Folder and Failed, where the caller's own message says more.
std::optional<std::string> read_problem_message(ReadProblem problem, std::string_view shown,
                                                std::uintmax_t limit = kMaxFileBytes);

// True when the file was written whole.
inline bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  return !io::write_file(path, bytes);
}

}  // namespace zarvel::ufo::detail
