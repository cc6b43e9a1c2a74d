#include "staged_write.hpp"

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zarvel::ufo::detail {

#ifdef _WIN32

bool write_new_file(const std::filesystem::path& path, std::string_view bytes, bool) {
  std::FILE* file = _wfopen(path.c_str(), L"wbx");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

#else

bool write_new_file_at(int folder, const char* name, std::string_view bytes, bool start_writeback) {
  // O_EXCL: the folder is new, so an existing entry (a link planted in it) is refused rather
  // than followed or overwritten.
  const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const auto put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ok = false;
    else done += static_cast<std::size_t>(put);
  }
#ifdef __linux__
  // Only a head start: the flush before the swap still waits for every file.
  if (ok && start_writeback && !bytes.empty()) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)start_writeback;
#endif
  return ::close(fd) == 0 && ok;
}

bool write_new_file(const std::filesystem::path& path, std::string_view bytes, bool start_writeback) {
  return write_new_file_at(AT_FDCWD, path.c_str(), bytes, start_writeback);
}

#endif

}  // namespace zarvel::ufo::detail
