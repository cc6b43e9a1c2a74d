#include "zarvel/ufo/folder_copy.hpp"

namespace zarvel::ufo {
namespace fs = std::filesystem;

std::error_code copy_file(fs::path from, fs::path to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return ec;
}

std::error_code copy_directory_recursive(fs::path from, fs::path to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return ec;
  fs::directory_iterator it(from, ec);
  if (ec) return ec;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return ec;
    const auto& entry = *it;
    // The listing's own kind: a link to a folder is copied as a file, never followed.
    const auto kind = entry.symlink_status(ec);
    if (ec) return ec;
    const auto entry_target = to / entry.path().filename();
    const auto error = fs::is_directory(kind) ? copy_directory_recursive(entry.path(), entry_target)
                                              : ufo::copy_file(entry.path(), entry_target);
    if (error) return error;
  }
  return ec;
}

}  // namespace zarvel::ufo
