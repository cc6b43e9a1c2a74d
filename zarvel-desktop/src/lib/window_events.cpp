// Placeholder until the close confirmation lands: every close request goes ahead.
#include "window_events.hpp"

namespace zarvel::app {

void handle_window_event(Application&, shell::WindowEvent&) {}

}  // namespace zarvel::app
