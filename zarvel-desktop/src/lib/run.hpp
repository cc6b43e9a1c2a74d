#pragma once

namespace zarvel::app {

// The whole program: prepares the environment, builds the application context, opens the window
// and runs the event loop. Ends the process with the loop's exit code (0 normally, 101 on a
// fatal stop).
[[noreturn]] void run();

}  // namespace zarvel::app
