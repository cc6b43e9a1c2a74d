/*
 * Writes and reads whole files through POSIX descriptors, using a move-less owner class that
 * closes its descriptor when it leaves scope. The writer creates or truncates the file, loops
 * until every byte is written, retrying on EINTR, and then closes explicitly so that a close error
 * is returned. The reader rejects directories, presizes its buffer from fstat and reads 64 KiB
 * chunks until end of file. Every failure comes back as an errno-based std::error_code.
 */
#include "zarvel/compile/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zarvel::compile {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closing can report a late write error.
  std::error_code close() {
    int fd = fd_;
    // Cleared before closing so the destructor never closes the descriptor a second time, even
    // when this close fails.
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code() : last_error();
  }

 private:
  int fd_;
};

}  // namespace

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return last_error();
  while (!bytes.empty()) {
    // A short write is normal; the loop advances past the n bytes written and asks again for the
    // rest.
    ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return fd.close();
}

Result<FontBytes, std::error_code> read_whole_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Err(last_error());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Err(last_error());
  if (S_ISDIR(info.st_mode)) return Err(std::error_code(EISDIR, std::system_category()));
  FontBytes bytes;
  // The size is only a hint and may be zero, so reading continues until read returns 0.
  bytes.reserve(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err(last_error());
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

}  // namespace zarvel::compile
