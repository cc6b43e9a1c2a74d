#include "zarvel/app/close_exit.hpp"

#include <optional>

#include "zarvel/commands/failure_dialog.hpp"
#include "zarvel/app/texts.hpp"
#include "zarvel/commands/unsaved_changes.hpp"

namespace zarvel::app {
namespace {

// Whether the close or exit may go ahead; a failed save is shown and keeps everything open.
bool may_go_ahead(AppHandle& app, const std::string& title, const std::string& text) {
  auto settled = settle_unsaved_changes(app, title, text);
  if (!settled) show_failure(app, texts::kSaveFailedTitle, settled.error());
  return settled && *settled;
}

}  // namespace

bool close_needs_confirmation(AppHandle& app) {
  auto state = app.state().lock();
  if (!state) return false;
  if ((*state)->close_settled) {
    (*state)->close_settled = false;
    return false;
  }
  // With a font open the editor may hold keys the state has not heard of yet: only the task,
  // which may wait for the page, can tell.
  return (*state)->fea_modified || (*state)->ufo_path.has_value();
}

void confirm_close_task(AppHandle& app) {
  if (!may_go_ahead(app, texts::kUnsavedChangesTitle, texts::kSaveBeforeClosing)) return;
  // The close request raised next must go ahead: the changes are saved or discarded.
  if (auto state = app.state().lock()) {
    (*state)->fea_modified = false;
    (*state)->close_settled = true;
  }
  app.close_main_window();
}

void exit_menu_task(AppHandle& app) {
  if (!app.state().lock()) return;
  if (!may_go_ahead(app, texts::kExitTitle, texts::kSaveBeforeExiting)) return;
  app.request_exit(0);
}

}  // namespace zarvel::app
