/*
 * Hashes bytes held in memory, or a regular file read through an open folder, with XXH3-128,
 * returning the two 64-bit halves as a FileHash so that a file's bytes now can be compared with a
 * hash kept earlier.
 */
#include "file_hash.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#endif

namespace zarvel::ufo::detail {

FileHash hash_bytes(std::string_view bytes) {
  const auto hash = XXH3_128bits(bytes.data(), bytes.size());
  return {hash.low64, hash.high64};
}

#ifndef _WIN32
std::optional<FileHash> hash_file_at(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  // The unique_ptr frees the state on every return, and a state that could not be made keeps ok
  // false, so the loop never runs.
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
  struct stat info {};
  // fstat on the open descriptor checks the very file being read, so a folder or device opened
  // under the name yields none.
  bool ok = state != nullptr && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            XXH3_128bits_reset(state.get()) == XXH_OK;
  char buffer[65536];
  while (ok) {
    const auto got = ::read(fd, buffer, sizeof buffer);
    // A read cut short by a signal is tried again; 0 ends the file with success, and an error
    // leaves ok false.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = XXH3_128bits_update(state.get(), buffer, static_cast<std::size_t>(got)) == XXH_OK;
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  const auto hash = XXH3_128bits_digest(state.get());
  return FileHash{hash.low64, hash.high64};
}
#endif

}  // namespace zarvel::ufo::detail
