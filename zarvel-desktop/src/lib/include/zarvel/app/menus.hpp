#pragma once
// The window's native menu bar and what its items do.
#include <optional>
#include <string>

#include "zarvel/app/application.hpp"

namespace zarvel::app {

// The setup hook: builds the menu bar, attaches it to the window "main" and installs
// handle_menu_event. Main thread, once. Answers the first error met, or nothing.
// Build with app.shell().menu_bar_new / menu_new / menu_item_new / menu_separator_new /
// menu_append / set_window_menu, and register with app.shell().on_menu_event.
std::optional<std::string> setup_menus(Application& app);

// Called on the main thread with the identifier of the chosen item.
void handle_menu_event(Application& app, const std::string& item_id);

}  // namespace zarvel::app
