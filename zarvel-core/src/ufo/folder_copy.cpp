#include "zarvel/ufo/folder_copy.hpp"

namespace zarvel::ufo {
namespace fs = std::filesystem;

std::error_code copy_file(fs::path from, fs::path to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return ec;
}

std::error_code copy_entry(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const auto kind = fs::symlink_status(from, ec);
  if (ec) return ec;
  // A link already at the target is replaced, never written through.
  const auto existing = fs::symlink_status(to, ec);
  if (fs::is_symlink(existing) || (fs::is_symlink(kind) && fs::exists(existing))) {
    fs::remove(to, ec);
    if (ec) return ec;
  }
  if (fs::is_symlink(kind)) {
    fs::copy_symlink(from, to, ec);
    return ec;
  }
  if (fs::is_directory(kind)) return copy_directory_recursive(from, to);
  if (fs::is_regular_file(kind)) return ufo::copy_file(from, to);
  return {};
}

std::error_code copy_directory_recursive(fs::path from, fs::path to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return ec;
  fs::directory_iterator it(from, ec);
  if (ec) return ec;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return ec;
    if (const auto error = copy_entry(it->path(), to / it->path().filename())) return error;
  }
  return ec;
}

}  // namespace zarvel::ufo
