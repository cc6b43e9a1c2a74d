#pragma once
// Starts a program directly (no shell) and collects its exit code and both output streams.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zarvel/core/result.hpp"

namespace zarvel::shell {

// Bounds for a program we do not trust to end or to stay small. Exceeding the time or the
// output kills the program together with every process it started.
struct ProcessLimits {
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::uint64_t> memory_bytes;  // the program's data size; allocations beyond it fail
  std::optional<std::size_t> output_bytes;    // both streams together
};

struct ProcessSpec {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to the inherited environment
  std::optional<std::filesystem::path> working_dir;
  ProcessLimits limits;
};

// Why the program ended: by itself, or killed by us.
enum class ProcessStop { Ended, TimedOut, OutputLimit, Quitting };

struct ProcessResult {
  std::optional<int> exit_code;  // absent when a signal ended the process
  std::optional<int> signal;     // the signal that ended it
  std::string stdout_bytes;      // each line followed by exactly one "\n"
  std::string stderr_bytes;
  ProcessStop stop = ProcessStop::Ended;
};

// Blocks until the process has ended. Standard input is /dev/null. Both streams are read
// concurrently, so a child that fills one pipe while we wait on the other cannot deadlock. The
// program runs in a process group of its own; whatever of that group is left when it ends is
// killed. Fails with the system's text when the process cannot be started.
Result<ProcessResult, std::string> run_process(const ProcessSpec& spec);

// For quitting: kills every process group that run_process started and that is still running,
// and refuses to start any more. Their run_process calls answer ProcessStop::Quitting.
void stop_all_processes();

// The folder of the running executable, where side-car programs are shipped.
Result<std::filesystem::path, std::string> executable_dir();

}  // namespace zarvel::shell
