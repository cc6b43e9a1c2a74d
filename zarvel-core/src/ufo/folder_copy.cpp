/*
 * Copies single files, single entries and whole folder trees, and reports failure as an error code
 * instead of throwing. Each public call runs its work inside without_throwing, which turns running
 * out of memory and file system exceptions into codes. copy_one and copy_tree call each other to
 * walk a tree, copy links as links, and stop at the first error.
 */
#include "zarvel/ufo/folder_copy.hpp"

#include <new>

namespace zarvel::ufo {
namespace fs = std::filesystem;

namespace {

// Paths and listings allocate: running out of memory is answered like any other error.
template <class Copy>
std::error_code without_throwing(Copy copy) {
  try {
    return copy();
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  } catch (const fs::filesystem_error& error) {
    return error.code();
  }
}

// Declared ahead because copy_one and copy_tree recurse through each other.
std::error_code copy_tree(const fs::path& from, const fs::path& to);

std::error_code copy_one(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const auto kind = fs::symlink_status(from, ec);
  if (ec) return ec;
  // A link already at the target is replaced, never written through.
  const auto existing = fs::symlink_status(to, ec);
  // An entry at the target is removed first if it is a link, or if the source is a link, because
  // creating a link fails where a name already exists.
  if (fs::is_symlink(existing) || (fs::is_symlink(kind) && fs::exists(existing))) {
    fs::remove(to, ec);
    if (ec) return ec;
  }
  if (fs::is_symlink(kind)) {
    fs::copy_symlink(from, to, ec);
    return ec;
  }
  if (fs::is_directory(kind)) return copy_tree(from, to);
  if (fs::is_regular_file(kind)) return ufo::copy_file(from, to);
  // An entry that is neither a link, a folder nor a regular file is skipped without an error.
  return {};
}

std::error_code copy_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return ec;
  fs::directory_iterator it(from, ec);
  if (ec) return ec;
  // A failed step sets ec, which the next pass or the final return reports.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return ec;
    if (const auto error = copy_one(it->path(), to / it->path().filename())) return error;
  }
  return ec;
}

}  // namespace

std::error_code copy_file(fs::path from, fs::path to) {
  return without_throwing([&] {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return ec;
  });
}

std::error_code copy_entry(const fs::path& from, const fs::path& to) {
  return without_throwing([&] { return copy_one(from, to); });
}

std::error_code copy_directory_recursive(fs::path from, fs::path to) {
  return without_throwing([&] { return copy_tree(from, to); });
}

}  // namespace zarvel::ufo
