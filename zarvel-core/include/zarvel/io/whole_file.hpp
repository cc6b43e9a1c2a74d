#pragma once
// Whole files in and out, for every native reader and writer of the program. Reading never
// waits on a pipe and refuses anything but a regular file, and unless asked it does not follow
// a link in the last path component, so a hostile folder cannot make a reader hang or wander
// outside it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "zarvel/core/result.hpp"

namespace zarvel::io {

// Largest file read by default; a (possibly sparse) file claiming more is refused before
// anything is allocated.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 30;

enum class ReadProblem {
  Missing,      // nothing at the path
  Link,         // a symbolic link, which is never followed
  Folder,       // a folder where a file was expected
  NotRegular,   // a pipe, device or socket
  TooLarge,     // above the limit
  OutOfMemory,  // the bytes could not be held
  Failed,       // any other failure of the system calls
};

struct ReadError {
  ReadProblem problem;
  std::error_code cause;  // the system's own error, for callers that show it
};

// Whether a link as the last path component is refused or read through.
enum class Links { Refuse, Follow };

// A file's identity, size and times as fstat gives them. A write to the file moves its change
// time, which no program can set back; only a write within the same tick of the file system's
// clock can leave the stamp as it was.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// `stamp`, when given, gets the file's stamp, taken before its bytes are read (left as it is
// on systems without one).
Result<std::string, ReadError> read_file(const std::filesystem::path& path, std::uintmax_t limit = kMaxFileBytes,
                                         Links links = Links::Refuse, FileStamp* stamp = nullptr);
Result<std::vector<std::uint8_t>, ReadError> read_file_bytes(const std::filesystem::path& path,
                                                            std::uintmax_t limit = kMaxFileBytes,
                                                            Links links = Links::Refuse);

// Creates the file or replaces its content. Answers the system's error, or none; a late
// write error reported on closing counts.
std::error_code write_file(const std::filesystem::path& path, std::string_view bytes);

// Gives `path` the bytes by linking it to `existing` when that is a regular file with no other
// name holding exactly them: nothing is written, and data already on the disk needs no
// flushing. Only for a folder that replaces the one holding `existing`, which then goes, so
// no file stays shared. False when the bytes differ or the file system cannot link; the
// caller then writes. `flush_data`: the existing file's data is forced to the disk first, so the
// new name needs only its folder flushed. `holds_bytes`: the stamp of a file known to hold
// exactly `bytes`; an existing file with that very stamp is linked without being read.
bool link_if_same(const std::filesystem::path& existing, const std::filesystem::path& path, std::string_view bytes,
                  bool flush_data = false, const FileStamp* holds_bytes = nullptr);

#ifndef _WIN32
// link_if_same for names relative to open folders (or AT_FDCWD), which spares the system a walk
// along the whole path for each of a folder's thousands of files.
bool link_if_same_at(int existing_folder, const char* existing, int folder, const char* name, std::string_view bytes,
                     bool flush_data = false, const FileStamp* holds_bytes = nullptr);
#endif

}  // namespace zarvel::io
