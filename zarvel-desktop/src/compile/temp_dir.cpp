#include "zarvel/compile/temp_dir.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

#include "zarvel/core/os_error.hpp"

namespace zarvel::compile {
namespace {

// The compile folders of this process that exist now. Leaked on purpose: quitting reads it
// when static destructors may already have run.
struct LiveFolders {
  std::mutex mutex;
  std::set<std::filesystem::path> paths;
  bool quitting = false;
};

LiveFolders& live_folders() {
  static auto* folders = new LiveFolders;
  return *folders;
}

}  // namespace

Result<TempDir, std::string> TempDir::create() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return Err(os_error_text(error));
  std::string pattern = (base / (kCompileFolderPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  auto& live = live_folders();
  std::lock_guard<std::mutex> lock(live.mutex);
  if (live.quitting) return Err(std::string("the program is quitting"));
  if (::mkdtemp(pattern.data()) == nullptr) return Err(os_error_text(std::error_code(errno, std::system_category())));
  live.paths.insert(pattern);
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

// Under the lock, so that quitting never removes the same tree at the same time: remove_all
// gives up on entries that vanish under it, and the rest would stay behind.
void TempDir::remove() noexcept {
  if (path_.empty()) return;
  auto& live = live_folders();
  std::lock_guard<std::mutex> lock(live.mutex);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  live.paths.erase(path_);
  path_.clear();
}

void remove_live_compile_folders() noexcept {
  auto& live = live_folders();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.quitting = true;
  for (const auto& path : live.paths) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  live.paths.clear();
}

}  // namespace zarvel::compile
