#pragma once
// What a click on a menu item (or its accelerator) does. Runs on the event-loop thread and
// never waits: anything that shows a dialog or touches files becomes a task.
#include <string>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/shell/task_pool.hpp"
#include "zarvel/app/menu_items.hpp"

namespace zarvel::app {

// Exports start on `compiles`, every other task on `tasks`.
void run_menu_action(AppHandle& app, shell::TaskExecutor& tasks, shell::TaskExecutor& compiles, MenuItem item,
                     const std::string& project_address);

}  // namespace zarvel::app
