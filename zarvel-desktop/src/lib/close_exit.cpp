#include "close_exit.hpp"

#include <optional>

#include "commands.hpp"

namespace zarvel::app {
namespace {

std::optional<bool> read_modified(AppHandle& app) {
  auto state = app.state().lock();
  if (!state) return std::nullopt;
  return (*state)->fea_modified;
}

}  // namespace

bool close_needs_confirmation(AppHandle& app) { return read_modified(app).value_or(false); }

void confirm_close_task(AppHandle& app) {
  const bool save_first = app.ask_yes_no(MessageKind::Warning, "Unsaved Changes", "Save changes before closing?");
  if (save_first) {
    // A failed save keeps the window open with its changes.
    if (!save_ufo(app)) return;
  } else if (auto state = app.state().lock()) {
    (*state)->fea_modified = false;
  }
  app.close_main_window();
}

void exit_menu_task(AppHandle& app) {
  const auto modified = read_modified(app);
  if (!modified) return;
  if (*modified) {
    const bool save_first =
        app.ask_yes_no(MessageKind::Warning, "Exit ZARVEL", "You have unsaved changes. Save before exiting?");
    // A failed save keeps the application running with its changes.
    if (save_first && !save_ufo(app)) return;
  }
  app.request_exit(0);
}

}  // namespace zarvel::app
