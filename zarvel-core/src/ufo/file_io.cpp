#include "file_io.hpp"

#include <new>

#ifdef _WIN32
#include <cstdio>
#include <memory>
#else
#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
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

Result<std::string, ReadProblem> read_file(const std::filesystem::path& path, std::uintmax_t limit) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(status)) return Err(ReadProblem::Missing);
  if (std::filesystem::is_symlink(status)) return Err(ReadProblem::Link);
  if (std::filesystem::is_directory(status)) return Err(ReadProblem::Folder);
  if (!std::filesystem::is_regular_file(status)) return Err(ReadProblem::NotRegular);
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Err(ReadProblem::Failed);
  if (size > limit) return Err(ReadProblem::TooLarge);
  const File file(_wfopen(path.c_str(), L"rb"));
  if (!file) return Err(ReadProblem::Failed);
  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return Err(ReadProblem::OutOfMemory);
  }
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return Err(ReadProblem::Failed);
  if (std::fgetc(file.get()) != EOF) return Err(ReadProblem::Failed);  // grew while we read it
  return bytes;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  File file(_wfopen(path.c_str(), L"wb"));
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return std::fclose(file.release()) == 0 && written;
}

bool link_if_same(const std::filesystem::path&, const std::filesystem::path&, std::string_view) { return false; }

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

Result<std::string, ReadProblem> read_file(const std::filesystem::path& path, std::uintmax_t limit) {
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Err(ReadProblem::Missing);
    if (errno == ELOOP) return Err(ReadProblem::Link);
    return Err(ReadProblem::Failed);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Err(ReadProblem::Failed);
  if (S_ISDIR(info.st_mode)) return Err(ReadProblem::Folder);
  if (!S_ISREG(info.st_mode)) return Err(ReadProblem::NotRegular);
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return Err(ReadProblem::TooLarge);
  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    return Err(ReadProblem::OutOfMemory);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Err(ReadProblem::Failed);  // shrank while we read it, or failed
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

bool link_if_same(const std::filesystem::path& existing, const std::filesystem::path& path, std::string_view bytes) {
  Descriptor fd(::open(existing.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return false;
  struct stat info {};
  // A file with other names (a hard-linked backup, say) is never shared further: a tool that
  // rewrites it in place would change the other copies too.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      static_cast<std::size_t>(info.st_size) != bytes.size()) {
    return false;
  }
  // Compared in pieces: a glyph file is small, but nothing here needs it whole.
  char buffer[16384];
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto got = ::read(fd.get(), buffer, std::min(sizeof buffer, bytes.size() - done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || std::memcmp(buffer, bytes.data() + done, static_cast<std::size_t>(got)) != 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return ::link(existing.c_str(), path.c_str()) == 0;
}

#endif

std::optional<std::string> read_problem_message(ReadProblem problem, std::string_view shown, std::uintmax_t limit) {
  const std::string quoted = "'" + std::string(shown) + "'";
  switch (problem) {
    case ReadProblem::Link: return quoted + " is a symbolic link; links inside a UFO are not followed";
    case ReadProblem::NotRegular: return quoted + " is not a regular file";
    case ReadProblem::TooLarge: {
      const bool gib = limit % (std::uintmax_t{1} << 30) == 0;
      return quoted + " is too large to read (over " + std::to_string(limit >> (gib ? 30 : 20)) + (gib ? " GiB)" : " MiB)");
    }
    case ReadProblem::OutOfMemory: return "not enough memory to read " + quoted;
    case ReadProblem::Missing:
    case ReadProblem::Folder:
    case ReadProblem::Failed: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zarvel::ufo::detail
