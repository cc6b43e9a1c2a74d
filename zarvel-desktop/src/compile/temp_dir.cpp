#include "temp_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "zarvel/core/os_error.hpp"

namespace zarvel::compile {

Result<TempDir, std::string> TempDir::create() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return Err(os_error_text(error));
  std::string pattern = (base / ".tmpXXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return Err(os_error_text(std::error_code(errno, std::system_category())));
  return TempDir(std::filesystem::path(pattern));
}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

void TempDir::remove() noexcept {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace zarvel::compile
