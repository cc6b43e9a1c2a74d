/*
 * Runs the File and Compile menu commands on a worker and reports their outcomes. Save and
 * save-and-reload print their answer to standard output, or their error to standard error along
 * with a dialog. Open, save-as and export report only failures.
 */
#include "zarvel/app/menu_tasks.hpp"

#include <iostream>
#include <string>

#include "zarvel/app/texts.hpp"
#include "zarvel/commands/commands.hpp"
#include "zarvel/commands/failure_dialog.hpp"
#include "zarvel/commands/protocol.hpp"

namespace zarvel::app {
namespace {

void report(AppHandle& app, const TextResult& result, const char* success_line, const char* failure_line,
            const char* dialog_title) {
  // On success the line is the success prefix followed by the command's answer; on failure the
  // error goes both to standard error and to a dialog.
  if (result) {
    std::cout << success_line << *result << std::endl;
  } else {
    std::cerr << failure_line << result.error() << std::endl;
    show_failure(app, dialog_title, result.error());
  }
}

}  // namespace

void open_ufo_menu_task(AppHandle& app) {
  auto opened = open_ufo_folder(app);
  // On failure no font-loaded event is sent, so the page keeps its current font.
  if (!opened) {
    std::cerr << texts::kOpenError << opened.error() << std::endl;
    show_failure(app, texts::kOpenFailedTitle, opened.error());
    return;
  }
  // The loader has sent the summary already; the page handles each delivery on its own.
  if (app.has_main_window()) (void)app.emit_to_main(events::kFontLoaded, opened->text);
}

void save_ufo_menu_task(AppHandle& app) { report(app, save_ufo(app), texts::kSaveSuccess, texts::kSaveError, texts::kSaveFailedTitle); }

void save_ufo_as_menu_task(AppHandle& app) {
  // Both optional arguments are left empty, and a successful save-as prints nothing.
  if (auto saved = save_ufo_as(app, std::nullopt, std::nullopt); !saved) show_failure(app, texts::kSaveAsFailedTitle, saved.error());
}

void save_and_reload_menu_task(AppHandle& app) {
  report(app, save_and_reload(app), texts::kSaveAndReloadSuccess, texts::kSaveAndReloadError,
         texts::kSaveAndReloadFailedTitle);
}

void export_ttf_menu_task(AppHandle& app) {
  if (auto exported = export_ttf(app); !exported) show_failure(app, texts::kExportFailedTitle, exported.error());
}

}  // namespace zarvel::app
