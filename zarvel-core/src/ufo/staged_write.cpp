#include "staged_write.hpp"

#include <cerrno>

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#endif

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

namespace {

constexpr unsigned kFileCreationMode = 0666;

std::error_code last_error() { return {errno, std::generic_category()}; }

#ifndef _WIN32
// Linux shows the umask in /proc without changing it; elsewhere the usual one is assumed.
unsigned read_umask() {
  unsigned mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        mask = static_cast<unsigned>(std::strtoul(line + 6, nullptr, 8)) & 0777U;
        break;
      }
    }
    std::fclose(status);
  }
  return mask;
}
#endif

}  // namespace

unsigned created_mode(unsigned requested) {
#ifdef _WIN32
  return requested;
#else
  static const unsigned mask = read_umask();
  return requested & ~mask;
#endif
}

#ifdef _WIN32

std::error_code write_new_file(const fs::path& path, std::string_view bytes, bool, int) {
  std::FILE* file = _wfopen(path.c_str(), L"wbx");
  if (file == nullptr) return last_error();
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const auto error = written ? std::error_code() : last_error();
  if (std::fclose(file) != 0 && !error) return last_error();
  return error;
}

std::error_code set_folder_mode(const fs::path&, int) { return {}; }

#else

std::error_code write_new_file_at(int folder, const char* name, std::string_view bytes, bool start_writeback, int mode) {
  // O_EXCL: the folder is new, so an existing entry (a link planted in it) is refused rather
  // than followed or overwritten.
  const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileCreationMode);
  if (fd < 0) return last_error();
  std::error_code error;
  // The file it replaces may be narrower (a private file) or wider than the umask gives.
  if (mode != kDefaultMode && static_cast<unsigned>(mode) != created_mode(kFileCreationMode) &&
      ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    error = last_error();
  }
  for (std::size_t done = 0; !error && done < bytes.size();) {
    const auto put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) error = last_error();
    else if (put == 0) error = std::make_error_code(std::errc::no_space_on_device);
    else done += static_cast<std::size_t>(put);
  }
#ifdef __linux__
  // Only a head start: the flush before the swap still waits for every file.
  if (!error && start_writeback && !bytes.empty()) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)start_writeback;
#endif
  if (::close(fd) != 0 && !error) error = last_error();
  return error;
}

std::error_code write_new_file(const fs::path& path, std::string_view bytes, bool start_writeback, int mode) {
  return write_new_file_at(AT_FDCWD, path.c_str(), bytes, start_writeback, mode);
}

std::error_code set_folder_mode(const fs::path& folder, int mode) {
  if (mode == kDefaultMode) return {};
  if (::chmod(folder.c_str(), static_cast<mode_t>(mode)) != 0) return last_error();
  return {};
}

#endif

}  // namespace zarvel::ufo::detail
