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
#include <csignal>
#include <unistd.h>
#endif

#include "remove_tree.hpp"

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

// The saving process's id for a work folder of the font with `key`, 0 for a legacy name of
// the font `font_name`, or nothing for any other entry.
std::optional<long> owner_of(std::string_view entry, const std::string& key, const std::string& font_name) {
  if (entry.starts_with(kPrefix) && entry.substr(kPrefix.size()).starts_with(key)) {
    auto rest = entry.substr(kPrefix.size() + key.size());
    if (!rest.starts_with('-')) return std::nullopt;
    rest.remove_prefix(1);
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || !all_digits(rest.substr(0, dash)) || !all_digits(rest.substr(dash + 1))) {
      return std::nullopt;
    }
    long pid = 0;
    std::from_chars(rest.data(), rest.data() + dash, pid);
    return pid == 0 ? -1 : pid;
  }
  const std::string legacy = "." + font_name + ".";
  if (!entry.starts_with(legacy)) return std::nullopt;
  const auto role = entry.substr(legacy.size());
  for (const std::string_view kind : {"saving-", "replaced-"}) {
    if (role.starts_with(kind) && all_digits(role.substr(kind.size()))) return 0;
  }
  return std::nullopt;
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

fs::path create_work_folder(const fs::path& target, std::error_code& ec) {
  while (true) {
    auto candidate = new_work_folder_name(target);
    ec.clear();
    if (fs::create_directory(candidate, ec) && !ec) return candidate;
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
  const auto key = font_key(target);
  const auto font_name = target.filename().string();
  const auto own = process_id();
  std::error_code ec;
  for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    const auto owner = owner_of(name, key, font_name);
    if (!owner) continue;
    if (*owner == own) {
      const std::lock_guard guard(in_use().lock);
      if (in_use().names.contains(name)) continue;
    } else if (*owner > 0 && is_running(*owner)) {
      continue;  // another process is saving this font right now
    }
    std::error_code kind_error;
    if (!fs::is_directory(fs::symlink_status(it->path(), kind_error))) continue;
    remove_work_folder_later(it->path());
  }
}

void wait_for_work_folder_removals() {
  auto& state = in_use();
  std::unique_lock guard(state.lock);
  state.removed.wait(guard, [&] { return state.removals == 0; });
}

}  // namespace zarvel::ufo::detail
