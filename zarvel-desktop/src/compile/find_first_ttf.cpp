#include "zarvel/compile/find_first_ttf.hpp"

#include <sys/stat.h>

#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace zarvel::compile {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

bool has_ttf_extension(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  auto dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && name.compare(dot + 1, std::string::npos, "ttf") == 0;
}

// Folders already searched are skipped, so a link back up the tree cannot make the search
// endless; without such loops the answer is the same.
std::optional<std::filesystem::path> search(const std::filesystem::path& dir, std::set<FolderId>& seen) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !seen.insert({info.st_dev, info.st_ino}).second) return std::nullopt;
  std::error_code error;
  std::filesystem::directory_iterator it(dir, error);
  if (error) return std::nullopt;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const auto& path = it->path();
    std::error_code kind_error;
    if (std::filesystem::is_directory(path, kind_error)) {
      if (auto hit = search(path, seen)) return hit;
    } else if (has_ttf_extension(path)) {
      return path;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> find_first_ttf(const std::filesystem::path& dir) {
  std::set<FolderId> seen;
  return search(dir, seen);
}

}  // namespace zarvel::compile
