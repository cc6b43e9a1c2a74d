#pragma once
// Reactions to events of the window "main" (main thread).
#include "zarvel/app/application.hpp"

namespace zarvel::app {

// For a close request: hold it (event.close_request->hold()) to keep the window open, start any
// confirmation with app.tasks(), and close later with app.close_main_window(), which raises a new
// request. Every other event is informational.
void handle_window_event(Application& app, shell::WindowEvent& event);

}  // namespace zarvel::app
