#pragma once
#include <filesystem>
#include <system_error>

namespace zarvel::ufo {

// Copies one file, creating or replacing the target. Answers the copy's error, or none.
std::error_code copy_file(std::filesystem::path from, std::filesystem::path to);

// Copies one entry as it is: a file's bytes, a folder with everything below it, a symbolic
// link as the same link (never what it points to). Pipes, sockets and devices hold nothing
// to copy and are skipped.
std::error_code copy_entry(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates `to` with missing parents, then copies every entry of `from` below it with
// copy_entry, so no link is ever followed out of the folder. Stops at the first error; what
// was copied stays.
std::error_code copy_directory_recursive(std::filesystem::path from, std::filesystem::path to);

}  // namespace zarvel::ufo
