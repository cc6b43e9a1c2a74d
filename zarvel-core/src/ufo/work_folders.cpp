#include "work_folders.hpp"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#endif

#include "remove_tree.hpp"
#include "zarvel/core/os_error.hpp"

namespace zarvel::ufo::detail {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = ".zarvel-";

// Work folders of this process that are in use (being written or being removed); a sweep
// leaves them alone. Never destroyed: removal threads may outlive static destruction.
struct InUse {
  std::mutex lock;
  std::condition_variable removed;
  std::set<std::string> names;
  std::size_t removals = 0;
};

InUse& in_use() {
  static auto* state = new InUse;
  return *state;
}

long process_id() {
#ifdef _WIN32
  return 0;
#else
  return static_cast<long>(::getpid());
#endif
}

bool is_running(long pid) {
#ifdef _WIN32
  (void)pid;
  return true;
#else
  if (pid <= 0) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// FNV-1a of the font's folder name, as 16 hex digits.
std::string font_key(const fs::path& target) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : target.filename().string()) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  char digits[17] = {};
  const auto [end, ec] = std::to_chars(digits, digits + 16, hash, 16);
  return std::string(16 - static_cast<std::size_t>(end - digits), '0') + std::string(digits, end);
}

// ".zarvel-<key>-<pid>-<n>"
std::string work_name(const fs::path& target, long pid, std::uint64_t n) {
  return std::string(kPrefix) + font_key(target) + "-" + std::to_string(pid) + "-" + std::to_string(n);
}

std::uint64_t next_number() {
  static std::atomic<std::uint64_t> counter{std::random_device{}() % 1000000};
  return counter.fetch_add(1);
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A work folder's saving process (0 for a legacy name), and whether it holds a font folder moved
// aside ("-aside" after the number).
struct Owner {
  long pid = 0;
  bool moved_aside = false;
};

constexpr std::string_view kAsideSuffix = "-aside";

// The owner of the work folder `entry` of the font with `key`, of a legacy one of the font
// `font_name`, or nothing for any other entry.
std::optional<Owner> owner_of(std::string_view entry, const std::string& key, const std::string& font_name) {
  if (entry.starts_with(kPrefix) && entry.substr(kPrefix.size()).starts_with(key)) {
    auto rest = entry.substr(kPrefix.size() + key.size());
    if (!rest.starts_with('-')) return std::nullopt;
    rest.remove_prefix(1);
    const bool aside = rest.ends_with(kAsideSuffix);
    if (aside) rest.remove_suffix(kAsideSuffix.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || !all_digits(rest.substr(0, dash)) || !all_digits(rest.substr(dash + 1))) {
      return std::nullopt;
    }
    long pid = 0;
    std::from_chars(rest.data(), rest.data() + dash, pid);
    return Owner{pid == 0 ? -1 : pid, aside};
  }
  const std::string legacy = "." + font_name + ".";
  if (!entry.starts_with(legacy)) return std::nullopt;
  const auto role = entry.substr(legacy.size());
  for (const std::string_view kind : {"saving-", "replaced-"}) {
    if (role.starts_with(kind) && all_digits(role.substr(kind.size()))) return Owner{};
  }
  return std::nullopt;
}

// Whether the work folder `name` of `owner` was left by a save that no longer runs: one of
// another process that has ended, or one of this process that no save of it uses.
bool left_behind(const std::string& name, const Owner& owner) {
  if (owner.pid == process_id()) {
    const std::lock_guard guard(in_use().lock);
    return !in_use().names.contains(name);
  }
  return owner.pid <= 0 || !is_running(owner.pid);
}

bool is_real_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

// Moves `from` to `to` unless something is at `to` by then (a folder created meanwhile would
// be replaced by a plain rename).
bool move_to_free_name(const fs::path& from, const fs::path& to) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) {
    errno = EEXIST;
    return false;
  }
  fs::rename(from, to, ec);
  if (ec) errno = ec.value();
  return !ec;
}

// When the status of `path` last changed (a move sets it), for choosing the newest of several.
std::int64_t changed_ns(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return 0;
#else
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
#endif
}

void forget(const std::string& name, bool was_removal) {
  auto& state = in_use();
  {
    const std::lock_guard guard(state.lock);
    state.names.erase(name);
    if (was_removal) --state.removals;
  }
  state.removed.notify_all();
}

}  // namespace

fs::path new_work_folder_name(const fs::path& target) {
  while (true) {
    const auto candidate = target.parent_path() / work_name(target, process_id(), next_number());
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    const std::lock_guard guard(in_use().lock);
    if (in_use().names.insert(candidate.filename().string()).second) return candidate;
  }
}

fs::path new_moved_aside_name(const fs::path& target) {
  while (true) {
    auto candidate = new_work_folder_name(target);
    release_work_folder_name(candidate);
    candidate += kAsideSuffix;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    const std::lock_guard guard(in_use().lock);
    if (in_use().names.insert(candidate.filename().string()).second) return candidate;
  }
}

Restore restore_moved_aside(const fs::path& requested) {
  fs::path target = requested;
  if (!target.has_filename()) target = target.parent_path();  // "Font.ufo/"
  if (target.parent_path().empty()) target = fs::path(".") / target;
  std::error_code ec;
  if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) return Restore::NotNeeded;
  const auto key = font_key(target);
  const auto font_name = target.filename().string();
  fs::path newest;
  std::int64_t newest_ns = -1;
  for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    const auto owner = owner_of(name, key, font_name);
    if (!owner || !owner->moved_aside || !left_behind(name, *owner) || !is_real_folder(it->path())) continue;
    // Only one save at a time moves a font aside, and it is put back before the next one: several
    // are left only if something else moved the font meanwhile. The last moved is the latest.
    if (const auto ns = changed_ns(it->path()); ns > newest_ns) {
      newest = it->path();
      newest_ns = ns;
    }
  }
  if (newest.empty()) return Restore::NotNeeded;
  if (move_to_free_name(newest, target)) return Restore::Restored;
  const int error = errno;
  // Another process put it back first.
  if (is_real_folder(target)) return Restore::NotNeeded;
  errno = error;
  return Restore::Failed;
}

namespace {

// A new folder only its owner can enter: what is written into it is the font's, and the font
// folder may be closed to others.
bool create_private_folder(const fs::path& path, std::error_code& ec) {
#ifdef _WIN32
  return fs::create_directory(path, ec) && !ec;
#else
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  ec = std::error_code(errno, std::generic_category());
  return false;
#endif
}

}  // namespace

std::string restore_failure_message(const fs::path& target) {
  return "failed to put back the font folder '" + target.string() + "' from the copy an interrupted save left: " +
         os_error_text(std::error_code(errno, std::generic_category()));
}

fs::path create_work_folder(const fs::path& target, std::error_code& ec) {
  while (true) {
    auto candidate = new_work_folder_name(target);
    ec.clear();
    if (create_private_folder(candidate, ec)) return candidate;
    forget(candidate.filename().string(), false);
    if (ec != std::errc::file_exists) return {};
  }
}

void remove_work_folder(const fs::path& folder) {
  remove_tree(folder);
  forget(folder.filename().string(), false);
}

void release_work_folder_name(const fs::path& folder) { forget(folder.filename().string(), false); }

void remove_work_folder_later(const fs::path& folder) {
  auto& state = in_use();
  const auto name = folder.filename().string();
  {
    const std::lock_guard guard(state.lock);
    state.names.insert(name);
    ++state.removals;
  }
  try {
    std::thread([folder, name] {
      remove_tree(folder);
      forget(name, true);
    }).detach();
  } catch (const std::system_error&) {
    remove_tree(folder);
    forget(name, true);
  }
}

void sweep_stale_work_folders(const fs::path& target) {
  if (!is_real_folder(target)) return;
  const auto key = font_key(target);
  const auto font_name = target.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    const auto owner = owner_of(name, key, font_name);
    if (!owner || !left_behind(name, *owner) || !is_real_folder(it->path())) continue;
    remove_work_folder_later(it->path());
  }
}

void wait_for_work_folder_removals() {
  auto& state = in_use();
  std::unique_lock guard(state.lock);
  state.removed.wait(guard, [&] { return state.removals == 0; });
}

}  // namespace zarvel::ufo::detail
