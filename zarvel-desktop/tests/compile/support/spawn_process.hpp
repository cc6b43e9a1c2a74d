#pragma once
// Runs a program the way the shell's side-car runner does (no shell, extra environment,
// working directory, both streams collected), for the fake application handle of the tests
// and benchmarks.
#include <string>

#include "zarvel/commands/app_handle.hpp"

namespace zarvel::testing {

zarvel::Result<zarvel::app::ProcessOutput, std::string> spawn_and_collect(
    const zarvel::app::ProcessCommand& command);

}  // namespace zarvel::testing
