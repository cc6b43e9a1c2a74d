#include "layer_folders.hpp"

#include "file_io.hpp"
#include "file_time.hpp"
#include "folder_listing.hpp"
#include "file_hash.hpp"
#include "staged_write.hpp"
#include "steady_time.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

#ifndef _WIN32
FolderClock read_folder_clock(int folder) {
  struct stat info {};
  if (::fstat(folder, &info) != 0) return {};
  constexpr std::int64_t kBillion = 1000000000;
  // Stamps in whole seconds mean a coarse clock (one or two seconds a tick); stamps to the
  // nanosecond still come from a clock read once per scheduler tick, a few milliseconds.
  constexpr std::int64_t kCoarseTick = 2 * kBillion;
  constexpr std::int64_t kFineTick = 50'000'000;
  return {stamp_ns(info.st_ctim),
          steady_now_ns(),  // after the stamp, so the time since a read is never taken too short
          info.st_ctim.tv_nsec == 0 ? kCoarseTick : kFineTick};
}
#endif

// The file system's clock at the read was at most the folder's stamp less the steady time since
// the read; a change time more than a tick before that cannot be shared by any later write.
bool settled_before_read(const FileSeen& seen, const FolderClock& clock) {
  if (clock.steady_ns == 0 || seen.read_from_ns == 0) return false;
  const std::int64_t clock_at_read = clock.stamped_ns - (clock.steady_ns - seen.read_from_ns);
  return seen.stamp.changed_ns < clock_at_read - clock.tick_ns;
}

LayerFolders::LayerFolders(const fs::path& folder, const fs::path& previous) : folder_(folder) {
#ifdef _WIN32
  (void)previous;
#else
  folder_fd_ = folder.empty() ? -1 : open_folder(folder);
  previous_fd_ = previous.empty() ? -1 : open_folder(previous);
  if (folder_fd_ >= 0) clock_ = read_folder_clock(folder_fd_);
#endif
}

LayerFolders::~LayerFolders() {
#ifndef _WIN32
  if (folder_fd_ >= 0) ::close(folder_fd_);
  if (previous_fd_ >= 0) ::close(previous_fd_);
#endif
}

std::error_code LayerFolders::write(const std::string& name, std::string_view bytes, bool writeback, int mode) const {
#ifdef _WIN32
  return write_new_file(folder_ / name, bytes, writeback, mode);
#else
  if (folder_fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  return write_new_file_at(folder_fd_, name.c_str(), bytes, writeback, mode);
#endif
}

int LayerFolders::previous_mode(const std::string& old) const {
#ifdef _WIN32
  (void)old;
  return kDefaultMode;
#else
  struct stat info {};
  if (previous_fd_ < 0 || ::fstatat(previous_fd_, old.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
    return kDefaultMode;
  }
  return static_cast<int>(info.st_mode & 0777U);
#endif
}

bool LayerFolders::link_unchanged(const GlyphFile& old, const std::string& name, std::string_view bytes,
                                  bool flush) const {
#ifdef _WIN32
  (void)old;
  (void)name;
  (void)bytes;
  (void)flush;
  return false;
#else
  if (previous_fd_ < 0 || folder_fd_ < 0) return false;
  const io::FileStamp* known = nullptr;
  if (old.seen && old.seen->stamp.size == bytes.size() && settled_before_read(*old.seen, clock_) &&
      hash_bytes(bytes) == FileHash{old.seen->hash_low, old.seen->hash_high}) {
    known = &old.seen->stamp;
  }
  return io::link_if_same_at(previous_fd_, old.name.c_str(), folder_fd_, name.c_str(), bytes, flush, known);
#endif
}

}  // namespace zarvel::ufo::detail
