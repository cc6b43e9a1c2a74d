// The start-up sweep of compile folders left behind by a process that was killed or crashed.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "zarvel/compile/temp_dir.hpp"

namespace zarvel::compile {
namespace {

// The process id in "<prefix><pid>-<random>", or none for any other name.
std::optional<pid_t> owner_of(std::string_view name) {
  const std::string_view prefix = kCompileFolderPrefix;
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-') return std::nullopt;
  return pid;
}

bool is_running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// A real folder (not a link to one) that belongs to us.
bool is_own_folder(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

void sweep_stale_compile_folders() noexcept {
  try {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::filesystem::directory_iterator it(base, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      const auto& path = it->path();
      const auto owner = owner_of(path.filename().string());
      // A reused process id keeps a stale folder until that process is gone too: never guess.
      if (!owner || *owner == ::getpid() || is_running(*owner) || !is_own_folder(path)) continue;
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } catch (...) {
    // Only tidying: a failure leaves the folders for the next start.
  }
}

}  // namespace zarvel::compile
