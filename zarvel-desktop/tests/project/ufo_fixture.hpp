#pragma once
// A scratch folder per test with a fresh copy of the sample UFO.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "zarvel/testing/fake_app.hpp"

namespace zarvel::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class UfoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("zarvel-project-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_);
    sample_ = dir_ / "Sample.ufo";
    fs::copy(ZARVEL_SAMPLE_UFO, sample_, fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  // Opens the sample as the project, as the page would see it after the editor's push.
  void open_sample(std::optional<std::string> fea_content, bool modified) {
    app_.set_state({sample_.string(), std::move(fea_content), modified});
  }

  fs::path dir_;
  fs::path sample_;
  FakeApp app_;
};

}  // namespace zarvel::testing
