#pragma once
// Starts a program directly (no shell) and collects its exit code and both output streams.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zarvel/core/result.hpp"

namespace zarvel::shell {

struct ProcessSpec {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to the inherited environment
  std::optional<std::filesystem::path> working_dir;
};

struct ProcessResult {
  std::optional<int> exit_code;  // absent when a signal ended the process
  std::string stdout_bytes;      // each line followed by exactly one "\n"
  std::string stderr_bytes;
};

// Blocks until the process has ended. Both streams are read concurrently, so a child that fills
// one pipe while we wait on the other cannot deadlock. Fails with the system's text when the
// process cannot be started.
Result<ProcessResult, std::string> run_process(const ProcessSpec& spec);

// The folder of the running executable, where side-car programs are shipped.
Result<std::filesystem::path, std::string> executable_dir();

}  // namespace zarvel::shell
