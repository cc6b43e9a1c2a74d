#pragma once
#include <filesystem>
#include <system_error>

namespace zarvel::ufo {

// Copies one file, creating or replacing the target. Answers the copy's error, or none.
std::error_code copy_file(std::filesystem::path from, std::filesystem::path to);

// Creates `to` with missing parents, then copies every entry of `from` below it. Symbolic
// links are copied as the files they point to and never followed into folders. Stops at the
// first error; what was copied stays.
std::error_code copy_directory_recursive(std::filesystem::path from, std::filesystem::path to);

}  // namespace zarvel::ufo
