#pragma once
// What a compile needs of the program around it: where the side-car compiler is and a way to
// run it. The application answers from the shell; tests point it at a folder of their own.
#include <filesystem>
#include <string>

#include "zarvel/core/result.hpp"
#include "zarvel/shell/process_runner.hpp"

namespace zarvel::compile {

class CompilerHost {
 public:
  virtual ~CompilerHost() = default;
  // Side-car programs live beside the executable. Fails only when that folder is unknown.
  virtual Result<std::filesystem::path, std::string> sidecar_path(const std::string& name) = 0;
  // Runs a program as shell::run_process does: fails with the system's error text when the
  // process cannot be started.
  virtual Result<shell::ProcessResult, std::string> run_process(const shell::ProcessSpec& spec) = 0;
};

}  // namespace zarvel::compile
