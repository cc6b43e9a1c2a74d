/*
 * Turns a menu choice into action on the event-loop thread. Most items become tasks, each wrapped
 * so that a thrown failure shows a dialog under that item's title. Exports go to the compile
 * executor, and the rest go to the general one. Compile-preview, the OTF notice and the help links
 * act directly.
 */
#include "zarvel/app/menu_actions.hpp"

#include <iostream>

#include "zarvel/app/close_exit.hpp"
#include "zarvel/app/menu_tasks.hpp"
#include "zarvel/app/texts.hpp"
#include "zarvel/commands/failure_dialog.hpp"
#include "zarvel/commands/protocol.hpp"

namespace zarvel::app {
namespace {

// `failed_title` heads the dialog of a failure the task throws instead of answering.
void start(shell::TaskExecutor& tasks, AppHandle& app, void (*task)(AppHandle&), const char* failed_title) {
  // The task outlives this call, so it captures the handle's address; this relies on the AppHandle
  // living for the whole run.
  AppHandle* handle = &app;
  tasks.spawn([handle, task, failed_title] { run_showing_failure(*handle, failed_title, [&] { task(*handle); }); });
}

}  // namespace

void run_menu_action(AppHandle& app, shell::TaskExecutor& tasks, shell::TaskExecutor& compiles, MenuItem item,
                     const std::string& project_address) {
  switch (item) {
    case MenuItem::OpenUfo: start(tasks, app, open_ufo_menu_task, texts::kOpenFailedTitle); break;
    case MenuItem::SaveUfo:
      // The console line is printed before the task starts, so it appears even when the save later
      // fails.
      std::cout << texts::kSaveClicked << std::endl;
      start(tasks, app, save_ufo_menu_task, texts::kSaveFailedTitle);
      break;
    case MenuItem::SaveUfoAs: start(tasks, app, save_ufo_as_menu_task, texts::kSaveAsFailedTitle); break;
    case MenuItem::SaveAndReload:
      std::cout << texts::kSaveAndReloadClicked << std::endl;
      start(tasks, app, save_and_reload_menu_task, texts::kSaveAndReloadFailedTitle);
      break;
    // Exit may save first, so a thrown failure is titled as a failed save.
    case MenuItem::Exit: start(tasks, app, exit_menu_task, texts::kSaveFailedTitle); break;
    case MenuItem::CompileAndPreview:
      // Without a window the request is dropped, and the result of emit is ignored.
      if (app.has_main_window()) (void)app.emit_to_main(events::kCompilePreviewRequested, "null");
      break;
    case MenuItem::ExportTtf: start(compiles, app, export_ttf_menu_task, texts::kExportFailedTitle); break;
    case MenuItem::ExportOtf:
      app.show_message(shell::DialogKind::Info, texts::kOtfMenuTitle, texts::kOtfExportMessage);
      break;
    case MenuItem::ViewOnGitLab: app.open_url(project_address); break;
    case MenuItem::Documentation: app.open_url(project_address + "/-/blob/main/README.md"); break;
    case MenuItem::ReportIssue: app.open_url(project_address + "/-/issues"); break;
    case MenuItem::Authors: app.open_url(project_address + "/-/raw/main/AUTHORS"); break;
  }
}

}  // namespace zarvel::app
