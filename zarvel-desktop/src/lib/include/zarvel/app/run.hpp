#pragma once
#include <functional>

#include "zarvel/config/app_context.hpp"

namespace zarvel::app {

// The whole program: prepares the environment, builds the application context, opens the window
// and runs the event loop. Ends the process with the loop's exit code (0 normally, 101 on a
// fatal stop).
[[noreturn]] void run();

}  // namespace zarvel::app

namespace zarvel::app {

// run() with another context builder; test programs use it to show a fixture page.
[[noreturn]] void run_with_context(const std::function<config::AppContext()>& build_context);

}  // namespace zarvel::app
