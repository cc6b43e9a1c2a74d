#include "file_io.hpp"

#ifdef _WIN32
#include <cstdio>
#include <memory>
#else
#include <fcntl.h>
#include <cerrno>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zarvel::ufo::detail {

#ifdef _WIN32

namespace {
struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;
}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path) {
  // file_size fails for folders, which the C library would open.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const File file(_wfopen(path.c_str(), L"rb"));
  if (!file) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return std::nullopt;
  if (std::fgetc(file.get()) != EOF) return std::nullopt;  // grew while we read it
  return bytes;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  File file(_wfopen(path.c_str(), L"wb"));
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return std::fclose(file.release()) == 0 && written;
}

#else

// Plain system calls: a UFO is thousands of small files, so every call per file counts.
namespace {
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};
}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;  // shrank while we read it, or failed
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return ::close(fd.release()) == 0;
}

#endif

}  // namespace zarvel::ufo::detail
