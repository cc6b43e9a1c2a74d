#include "zarvel/io/whole_file.hpp"

#include <cerrno>
#include <limits>
#include <new>
#include <utility>

#ifdef _WIN32
#include <cstdio>
#include <memory>
#else
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#endif

namespace zarvel::io {
namespace {

std::error_code system_error(int code) { return {code, std::system_category()}; }

Err<ReadError> problem(ReadProblem kind, int code) { return Err{ReadError{kind, system_error(code)}}; }

// Sizes the container before reading, so a failed allocation is an answer, not a crash.
template <class Bytes>
bool make_room(Bytes& bytes, std::uintmax_t size) {
  if (size > std::numeric_limits<std::size_t>::max()) return false;  // a 32-bit process
  try {
    bytes.resize(static_cast<std::size_t>(size));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

#ifdef _WIN32

struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

template <class Bytes>
Result<Bytes, ReadError> read_whole(const std::filesystem::path& path, std::uintmax_t limit, Links links, FileStamp*) {
  std::error_code ec;
  const auto status =
      links == Links::Follow ? std::filesystem::status(path, ec) : std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(status)) return problem(ReadProblem::Missing, ENOENT);
  if (std::filesystem::is_symlink(status)) return problem(ReadProblem::Link, ELOOP);
  if (std::filesystem::is_directory(status)) return problem(ReadProblem::Folder, EISDIR);
  if (!std::filesystem::is_regular_file(status)) return problem(ReadProblem::NotRegular, EINVAL);
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Err{ReadError{ReadProblem::Failed, ec}};
  if (size > limit) return problem(ReadProblem::TooLarge, EFBIG);
  const File file(_wfopen(path.c_str(), L"rb"));
  if (!file) return problem(ReadProblem::Failed, errno);
  Bytes bytes;
  if (!make_room(bytes, size)) return problem(ReadProblem::OutOfMemory, ENOMEM);
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return problem(ReadProblem::Failed, EIO);
  if (std::fgetc(file.get()) != EOF) return problem(ReadProblem::Failed, EIO);  // grew while we read it
  return bytes;
}

}  // namespace

std::error_code write_file(const std::filesystem::path& path, std::string_view bytes) {
  File file(_wfopen(path.c_str(), L"wb"));
  if (!file) return system_error(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  if (std::fclose(file.release()) != 0 || !written) return system_error(EIO);
  return {};
}

bool link_if_same(const std::filesystem::path&, const std::filesystem::path&, std::string_view, bool, const FileStamp*) {
  return false;
}

#else

// Plain system calls: a UFO is thousands of small files, so every call per file counts.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  // Closing can report a late write error.
  std::error_code close() { return ::close(std::exchange(fd_, -1)) == 0 ? std::error_code() : system_error(errno); }

 private:
  int fd_;
};

// The file's data on the disk (its metadata goes with its folder's flush); cheap for a file whose
// data is there already, as the save that wrote it flushed it.
bool flush_file_data([[maybe_unused]] int fd) {
#ifdef __linux__
  int result;
  do {
    result = ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  } while (result != 0 && errno == EINTR);
  return result == 0;
#else
  return ::fsync(fd) == 0;
#endif
}

FileStamp stamp_of(const struct stat& info) {
  constexpr std::int64_t kBillion = 1000000000;
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * kBillion + info.st_mtim.tv_nsec,
          static_cast<std::int64_t>(info.st_ctim.tv_sec) * kBillion + info.st_ctim.tv_nsec};
}

template <class Bytes>
Result<Bytes, ReadError> read_whole(const std::filesystem::path& path, std::uintmax_t limit, Links links,
                                    FileStamp* stamp) {
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
  const int no_follow = links == Links::Follow ? 0 : O_NOFOLLOW;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | no_follow | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR) return problem(ReadProblem::Missing, code);
    if (code == ELOOP) return problem(ReadProblem::Link, code);
    return problem(ReadProblem::Failed, code);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return problem(ReadProblem::Failed, errno);
  if (S_ISDIR(info.st_mode)) return problem(ReadProblem::Folder, EISDIR);
  if (!S_ISREG(info.st_mode)) return problem(ReadProblem::NotRegular, EINVAL);
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return problem(ReadProblem::TooLarge, EFBIG);
  if (stamp != nullptr) *stamp = stamp_of(info);
  Bytes bytes;
  if (!make_room(bytes, static_cast<std::uintmax_t>(info.st_size))) return problem(ReadProblem::OutOfMemory, ENOMEM);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return problem(ReadProblem::Failed, errno);
    if (got == 0) return problem(ReadProblem::Failed, EIO);  // shrank while we read it
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace

std::error_code write_file(const std::filesystem::path& path, std::string_view bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return system_error(errno);
  while (!bytes.empty()) {
    const auto put = ::write(fd.get(), bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return system_error(errno);
    if (put == 0) return system_error(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return fd.close();
}

bool link_if_same_at(int existing_folder, const char* existing, int folder, const char* name, std::string_view bytes,
                     bool flush_data, const FileStamp* holds_bytes) {
  Descriptor fd(::openat(existing_folder, existing, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return false;
  struct stat info {};
  // A file with other names (a hard-linked backup, say) is never shared further: a tool that
  // rewrites it in place would change the other copies too.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      static_cast<std::uint64_t>(info.st_size) != bytes.size()) {
    return false;
  }
  if (holds_bytes == nullptr || stamp_of(info) != *holds_bytes) {
    // Compared in pieces: a glyph file is small, but nothing here needs it whole.
    char buffer[16384];
    std::size_t done = 0;
    while (done < bytes.size()) {
      const auto got = ::read(fd.get(), buffer, std::min(sizeof buffer, bytes.size() - done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || std::memcmp(buffer, bytes.data() + done, static_cast<std::size_t>(got)) != 0) return false;
      done += static_cast<std::size_t>(got);
    }
  }
  if (flush_data && !flush_file_data(fd.get())) return false;
  return ::linkat(existing_folder, existing, folder, name, 0) == 0;
}

bool link_if_same(const std::filesystem::path& existing, const std::filesystem::path& path, std::string_view bytes,
                  bool flush_data, const FileStamp* holds_bytes) {
  return link_if_same_at(AT_FDCWD, existing.c_str(), AT_FDCWD, path.c_str(), bytes, flush_data, holds_bytes);
}

#endif

Result<std::string, ReadError> read_file(const std::filesystem::path& path, std::uintmax_t limit, Links links,
                                         FileStamp* stamp) {
  return read_whole<std::string>(path, limit, links, stamp);
}

Result<std::vector<std::uint8_t>, ReadError> read_file_bytes(const std::filesystem::path& path, std::uintmax_t limit,
                                                            Links links) {
  return read_whole<std::vector<std::uint8_t>>(path, limit, links, nullptr);
}

}  // namespace zarvel::io
