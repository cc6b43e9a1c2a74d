#pragma once
// What the File and Compile menus run on a worker: a command body, with its outcome written
// to standard output or standard error (never to the page) and a failure shown in a dialog.
#include "zarvel/commands/app_handle.hpp"

namespace zarvel::app {

void open_ufo_menu_task(AppHandle& app);
void save_ufo_menu_task(AppHandle& app);
void save_ufo_as_menu_task(AppHandle& app);
void save_and_reload_menu_task(AppHandle& app);
void export_ttf_menu_task(AppHandle& app);

}  // namespace zarvel::app
