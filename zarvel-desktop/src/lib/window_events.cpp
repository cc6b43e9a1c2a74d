// A close request with unsaved changes is held and answered by a confirmation on a worker.
#include "zarvel/app/window_events.hpp"

#include "zarvel/app/close_exit.hpp"
#include "zarvel/app/texts.hpp"
#include "zarvel/commands/failure_dialog.hpp"

namespace zarvel::app {

void handle_window_event(Application& app, shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::CloseRequested || event.close_request == nullptr) return;
  if (!close_needs_confirmation(app)) return;
  event.close_request->hold();
  app.tasks().spawn([&app] { run_showing_failure(app, texts::kSaveFailedTitle, [&app] { confirm_close_task(app); }); });
}

}  // namespace zarvel::app
