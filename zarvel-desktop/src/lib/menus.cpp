// The File, Compile and Help menus of the window "main" and the handler of their items.
#include "zarvel/app/menus.hpp"

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "zarvel/app/menu_actions.hpp"
#include "zarvel/app/menu_items.hpp"
#include "zarvel/app/texts.hpp"
#include "zarvel/config/app_context.hpp"

namespace zarvel::app {
namespace {

// Each pair links a shell item identifier to the MenuItem it runs. handle_menu_event scans the
// pairs in order and runs only the first match. project_address is passed to every action.
struct MenuHandler {
  std::vector<std::pair<std::string, MenuItem>> items;  // identifiers in the order they are compared
  std::string project_address;
};

// Set once by the setup hook on the main thread; read only there afterwards.
MenuHandler& menu_handler() {
  static MenuHandler handler;
  return handler;
}

}  // namespace

// Builds each menu from menu_bar_layout in order: entries become separators or items appended to
// their menu, and each menu is appended to the bar before the bar is installed. The first shell
// failure is returned as its error text, and nothing after it is created or recorded. Entries
// without an item become separators and get no handler entry.
std::optional<std::string> setup_menus(Application& app) {
  if (!app.has_main_window()) return std::string(texts::kNoMainWindow);
  auto& shell = app.shell();
  const std::string bar = shell.menu_bar_new();
  std::vector<std::pair<std::string, MenuItem>> items;
  for (const auto& layout : menu_bar_layout()) {
    auto menu = shell.menu_new(layout.title);
    if (!menu) return menu.error();
    for (const auto& entry : layout.entries) {
      std::string child;
      if (!entry.item) {
        child = shell.menu_separator_new();
      } else {
        // An empty accelerator is passed as no accelerator at all.
        auto created = shell.menu_item_new(
            entry.text, entry.accelerator.empty() ? std::nullopt : std::optional<std::string>(entry.accelerator));
        if (!created) return created.error();
        child = *created;
        items.emplace_back(child, *entry.item);
      }
      if (auto appended = shell.menu_append(*menu, child); !appended) return appended.error();
    }
    if (auto appended = shell.menu_append(bar, *menu); !appended) return appended.error();
  }
  if (auto set = shell.set_window_menu(bar); !set) return set.error();

  // The handler is replaced only after the whole bar has been installed, so a setup that fails
  // part way leaves the previous handler state as it was.
  menu_handler() = MenuHandler{std::move(items), config::project_url()};
  // The lambda holds app by reference, so app must outlive the shell's event loop.
  shell.on_menu_event([&app](const std::string& id) { handle_menu_event(app, id); });
  return std::nullopt;
}

void handle_menu_event(Application& app, const std::string& item_id) {
  // Every click is printed and flushed, even for an identifier with no recorded item, which then
  // runs nothing.
  std::printf("%s\n", texts::menu_clicked(item_id).c_str());
  std::fflush(stdout);
  const auto& handler = menu_handler();
  for (const auto& [id, item] : handler.items) {
    if (id == item_id) {
      run_menu_action(app, app.tasks(), app.compiles(), item, handler.project_address);
      return;
    }
  }
}

}  // namespace zarvel::app
