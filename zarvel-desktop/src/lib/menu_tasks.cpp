#include "menu_tasks.hpp"

#include <iostream>
#include <string>

#include "commands.hpp"

namespace zarvel::app {
namespace {

void report(const TextResult& result, const char* success_label, const char* failure_label) {
  if (result) {
    std::cout << "\u2705 " << success_label << *result << std::endl;
  } else {
    std::cerr << "\u274C " << failure_label << result.error() << std::endl;
  }
}

}  // namespace

void open_ufo_menu_task(AppHandle& app) {
  auto opened = open_ufo_folder(app);
  if (!opened) {
    std::cerr << "\u274C Error: " << opened.error() << std::endl;
    return;
  }
  // The loader has sent the summary already; the page handles each delivery on its own.
  if (app.has_main_window()) (void)app.emit_to_main("font-loaded", opened->text);
}

void save_ufo_menu_task(AppHandle& app) { report(save_ufo(app), "Save Success: ", "Save Error: "); }

void save_ufo_as_menu_task(AppHandle& app) { (void)save_ufo_as(app, std::nullopt, std::nullopt); }

void save_and_reload_menu_task(AppHandle& app) { report(save_and_reload(app), "Success: ", "Error: "); }

void export_ttf_menu_task(AppHandle& app) { (void)export_ttf(app); }

}  // namespace zarvel::app
