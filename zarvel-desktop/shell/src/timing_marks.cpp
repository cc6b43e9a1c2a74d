/*
 * Appends one line per mark, a name and a wall-clock time, to a file named by an environment
 * variable. The file is opened once, on the first mark. If the variable is unset or empty, or the
 * file cannot be opened, every mark does nothing. The mutex keeps lines from several threads
 * whole.
 */
#include "zarvel/shell/timing_marks.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace zarvel::shell {
namespace {

struct MarkFile {
  std::mutex mutex;
  std::FILE* file = nullptr;
};

// Opened on the first mark and kept open: the process may end without static destructors.
MarkFile* mark_file() {
  static MarkFile* marks = []() -> MarkFile* {
    const char* path = std::getenv(kTimingMarksVariable);
    if (path == nullptr || path[0] == '\0') return nullptr;
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr) return nullptr;
    auto* opened = new MarkFile;
    opened->file = file;
    return opened;
  }();
  return marks;
}

}  // namespace

void timing_mark(std::string_view name) noexcept {
  MarkFile* marks = mark_file();
  if (marks == nullptr) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Milliseconds since the system clock's epoch, printed with three decimals after the name.
  const double ms = std::chrono::duration<double, std::milli>(now).count();
  std::lock_guard<std::mutex> lock(marks->mutex);
  std::fprintf(marks->file, "%.*s %.3f\n", static_cast<int>(name.size()), name.data(), ms);
  // Each line is flushed at once so that marks written just before an abrupt end still reach the
  // file.
  std::fflush(marks->file);
}

}  // namespace zarvel::shell
