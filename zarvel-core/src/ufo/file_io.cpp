/*
 * Turns a read problem into a sentence naming the quoted path, and leaves the problems the caller
 * words itself to the caller.
 */
#include "file_io.hpp"

namespace zarvel::ufo::detail {

std::optional<std::string> read_problem_message(ReadProblem problem, std::string_view shown, std::uintmax_t limit) {
  const std::string quoted = "'" + std::string(shown) + "'";
  switch (problem) {
    case ReadProblem::Link: return quoted + " is a symbolic link; links inside a UFO are not followed";
    case ReadProblem::NotRegular: return quoted + " is not a regular file";
    case ReadProblem::TooLarge: {
      // The limit is shown in GiB only when it is a whole number of them: 256 << 20 is not, so it
      // reads "over 256 MiB".
      const bool gib = limit % (std::uintmax_t{1} << 30) == 0;
      return quoted + " is too large to read (over " + std::to_string(limit >> (gib ? 30 : 20)) + (gib ? " GiB)" : " MiB)");
    }
    case ReadProblem::OutOfMemory: return "not enough memory to read " + quoted;
    case ReadProblem::Missing:
    case ReadProblem::Folder:
    case ReadProblem::Failed: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zarvel::ufo::detail
