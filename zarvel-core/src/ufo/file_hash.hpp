#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvel::ufo::detail {

// The strong hash FileSeen keeps of a file's bytes (XXH3-128).
struct FileHash {
  std::uint64_t low = 0, high = 0;
  bool operator==(const FileHash&) const = default;
};

FileHash hash_bytes(std::string_view bytes);

#ifndef _WIN32
// The hash of the regular file `name` in the open folder `folder` (never through a link), read in
// pieces; none when it cannot be read to its end.
std::optional<FileHash> hash_file_at(int folder, const char* name);
#endif

}  // namespace zarvel::ufo::detail
