#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zarvel/core/result.hpp"

namespace zarvel::ufo::detail {

// Largest files the reader takes in; a (possibly sparse) file claiming more is refused before
// anything is allocated. XML files (plists, glyphs) take several times their size once parsed.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 30;
inline constexpr std::uintmax_t kMaxXmlBytes = std::uintmax_t{256} << 20;

enum class ReadProblem {
  Missing,      // nothing at the path
  Link,         // a symbolic link, which is never followed
  Folder,       // a folder where a file was expected
  NotRegular,   // a pipe, device or socket
  TooLarge,     // above the limit
  OutOfMemory,  // the bytes could not be held
  Failed,       // any other failure of the system calls
};

// The bytes of a regular file. Never follows a link in the last path component and never
// waits on a pipe.
Result<std::string, ReadProblem> read_file(const std::filesystem::path& path, std::uintmax_t limit = kMaxFileBytes);

// A sentence about the problem for the file shown as `shown` (a path relative to the font),
// or nothing for Missing, Folder and Failed, where the caller's own message says more.
std::optional<std::string> read_problem_message(ReadProblem problem, std::string_view shown,
                                                std::uintmax_t limit = kMaxFileBytes);

bool write_file(const std::filesystem::path& path, std::string_view bytes);

// Gives `path` the bytes by linking it to `existing` when that is a regular file with no other
// name holding exactly them: nothing is written, and data already on the disk needs no
// flushing. Only for a folder that replaces the one holding `existing`, which then goes, so
// no file stays shared. False when the bytes differ or the file system cannot link; the
// caller then writes.
bool link_if_same(const std::filesystem::path& existing, const std::filesystem::path& path, std::string_view bytes);

}  // namespace zarvel::ufo::detail
