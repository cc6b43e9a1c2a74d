#pragma once
// A fresh, empty, uniquely named compile folder in the system's temporary folder, removed with
// all its content when the owner goes away (also when leaving by exception). Removal failures
// are ignored. The name carries our prefix and process id, so folders left by a process that
// died can be told apart from those of a running one.
#include <filesystem>
#include <string>

#include "zarvel/core/result.hpp"

namespace zarvel::compile {

// Compile folders are named "<prefix><process id>-<random>".
inline constexpr const char* kCompileFolderPrefix = "zarvel-compile-";

class TempDir {
 public:
  // Fails with the system's error text.
  static Result<TempDir, std::string> create();

  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() { remove(); }

  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  explicit TempDir(std::filesystem::path path) : path_(std::move(path)) {}
  void remove() noexcept;
  std::filesystem::path path_;
};

// For quitting: removes every compile folder of this process that still exists and refuses to
// create more.
void remove_live_compile_folders() noexcept;

// For start-up: removes compile folders in the temporary folder whose process is gone. Folders
// of running processes, other users' folders and anything not named by us are left alone.
void sweep_stale_compile_folders() noexcept;

}  // namespace zarvel::compile
