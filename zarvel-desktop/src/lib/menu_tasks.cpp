#include "zarvel/app/menu_tasks.hpp"

#include <iostream>
#include <string>

#include "zarvel/commands/commands.hpp"
#include "zarvel/commands/failure_dialog.hpp"
#include "zarvel/commands/protocol.hpp"

namespace zarvel::app {
namespace {

void report(AppHandle& app, const TextResult& result, const char* success_label, const char* failure_label,
            const char* dialog_title) {
  if (result) {
    std::cout << "\u2705 " << success_label << *result << std::endl;
  } else {
    std::cerr << "\u274C " << failure_label << result.error() << std::endl;
    show_failure(app, dialog_title, result.error());
  }
}

}  // namespace

void open_ufo_menu_task(AppHandle& app) {
  auto opened = open_ufo_folder(app);
  if (!opened) {
    std::cerr << "\u274C Error: " << opened.error() << std::endl;
    show_failure(app, "Open Failed", opened.error());
    return;
  }
  // The loader has sent the summary already; the page handles each delivery on its own.
  if (app.has_main_window()) (void)app.emit_to_main(events::kFontLoaded, opened->text);
}

void save_ufo_menu_task(AppHandle& app) { report(app, save_ufo(app), "Save Success: ", "Save Error: ", "Save Failed"); }

void save_ufo_as_menu_task(AppHandle& app) {
  if (auto saved = save_ufo_as(app, std::nullopt, std::nullopt); !saved) show_failure(app, "Save As Failed", saved.error());
}

void save_and_reload_menu_task(AppHandle& app) {
  report(app, save_and_reload(app), "Success: ", "Error: ", "Save and Reload Failed");
}

void export_ttf_menu_task(AppHandle& app) {
  if (auto exported = export_ttf(app); !exported) show_failure(app, "Export Failed", exported.error());
}

}  // namespace zarvel::app
