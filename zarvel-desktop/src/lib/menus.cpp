// Placeholder until the real File, Compile and Help menus land: an empty menu bar, and clicks are
// only traced.
#include "menus.hpp"

#include <cstdio>

namespace zarvel::app {

std::optional<std::string> setup_menus(Application& app) {
  auto& shell = app.shell();
  const std::string bar = shell.menu_bar_new();
  if (auto set = shell.set_window_menu(bar); !set) return set.error();
  shell.on_menu_event([&app](const std::string& id) { handle_menu_event(app, id); });
  return std::nullopt;
}

void handle_menu_event(Application&, const std::string& item_id) {
  std::printf("Menu clicked: MenuId(\"%s\")\n", item_id.c_str());
  std::fflush(stdout);
}

}  // namespace zarvel::app
