#pragma once
// A fresh, empty, uniquely named folder in the system's temporary folder, removed with all
// its content when the owner goes away (also when leaving by exception). Removal failures
// are ignored.
#include <filesystem>
#include <string>

#include "zarvel/core/result.hpp"

namespace zarvel::compile {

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

}  // namespace zarvel::compile
