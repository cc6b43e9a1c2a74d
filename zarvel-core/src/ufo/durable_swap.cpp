#include "durable_swap.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "folder_listing.hpp"
#include "parallel.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
bool flush_one(const fs::path& path, bool is_folder) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (is_folder ? O_DIRECTORY : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return false;
  int result;
  struct stat info {};
  // A file with a second name is an unchanged glyph linked from the folder being replaced:
  // its metadata goes to the disk with the folders' flush (one journal commit for all), so only
  // data still in memory, if any, is written here.
  const bool shared = !is_folder && ::fstat(fd, &info) == 0 && info.st_nlink > 1;
  do {
    result = shared ? ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                      SYNC_FILE_RANGE_WAIT_AFTER)
                    : ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  // Some file systems cannot flush a folder; their entries are safe by other means.
  const bool flushed = result == 0 || (is_folder && (errno == EINVAL || errno == EBADF));
  return ::close(fd) == 0 && flushed;
}
#endif

}  // namespace

#ifndef _WIN32
namespace {

// Adds the folders below `folder` and the files there that are not in `flushed` to `entries`, by
// the type the folder listing gives: a layer holds thousands of files, most of them flushed.
bool list_unflushed(const fs::path& folder, const FlushedFiles& flushed, std::vector<std::pair<fs::path, bool>>& entries) {
  const auto listing = list_folder(folder);
  if (!listing) return false;
  const auto done = flushed.find(folder);
  std::vector<fs::path> folders;
  for (const auto& entry : *listing) {
    if (entry.kind == EntryKind::Folder) {
      folders.push_back(folder / entry.name);
    } else if (entry.kind == EntryKind::File && (done == flushed.end() || !done->second.contains(entry.name))) {
      entries.emplace_back(folder / entry.name, false);
    }
  }
  for (auto& inner : folders) {
    entries.emplace_back(inner, true);
    if (!list_unflushed(inner, flushed, entries)) return false;
  }
  return true;
}

}  // namespace
#endif

bool flush_tree(const fs::path& folder, const FlushedFiles& flushed) {
#ifdef _WIN32
  (void)folder;
  (void)flushed;
  return true;
#else
  // Per file rather than syncfs: a save must not wait for other programs' writes to the
  // same disk. Flushed from several threads, so the file system can commit them together.
  std::vector<std::pair<fs::path, bool>> entries = {{folder, true}};
  if (!list_unflushed(folder, flushed, entries)) return false;
  std::vector<char> results(entries.size(), 0);
  constexpr std::size_t kFlushesInFlight = 32;
  parallel_for(
      entries.size(), [&](std::size_t i) { results[i] = flush_one(entries[i].first, entries[i].second); },
      kFlushesInFlight);
  for (const char ok : results) {
    if (!ok) return false;
  }
  return true;
#endif
}

bool flush_parent(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return true;
#else
  return flush_one(path.parent_path(), true);
#endif
}

SwapTestSeam& swap_test_seam() {
  static SwapTestSeam seam;
  return seam;
}

namespace {

void reached(SwapStep step) {
  if (swap_test_seam().at_step != nullptr) swap_test_seam().at_step(step);
}

}  // namespace

Swap swap_folders(const fs::path& incoming, const fs::path& target, const fs::path& aside, fs::path& old_at) {
  std::error_code ec;
  reached(SwapStep::Ready);
  if (!fs::exists(fs::symlink_status(target, ec))) {
    fs::rename(incoming, target, ec);
    return ec ? Swap::Failed : Swap::Moved;
  }
#ifdef __linux__
  if (!swap_test_seam().refuse_exchange &&
      ::renameat2(AT_FDCWD, incoming.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    old_at = incoming;
    reached(SwapStep::NewInPlace);
    return Swap::Exchanged;
  }
  if (!swap_test_seam().refuse_exchange && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Swap::Failed;
#endif
  // Two moves: for a moment nothing is at the target, and the font is only at `aside`.
  fs::rename(target, aside, ec);
  if (ec) return Swap::Failed;
  reached(SwapStep::OldMovedAside);
  fs::rename(incoming, target, ec);
  if (ec) {
    const int error = ec.value();
    fs::rename(aside, target, ec);
    errno = error;
    return ec ? Swap::Stranded : Swap::Failed;
  }
  reached(SwapStep::NewInPlace);
  // Under `aside` the old folder would be taken for the font if the target went missing.
  fs::rename(aside, incoming, ec);
  old_at = ec ? aside : incoming;
  if (!ec) reached(SwapStep::OldRenamed);
  return Swap::Exchanged;
}

}  // namespace zarvel::ufo::detail
