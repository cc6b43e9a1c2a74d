#pragma once
// Unsaved changes are never dropped silently: closing the window and File > Exit ask first.
#include "zarvel/commands/app_handle.hpp"

namespace zarvel::app {

// For a close request of the window: true when it must be held and confirm_close_task started,
// which is whenever a font is open or changes are known. The close that confirm_close_task
// raises goes ahead, and so does any close when the lock cannot be taken.
bool close_needs_confirmation(AppHandle& app);

// Closes at once when the editor's text has no unsaved changes; otherwise asks whether to save:
// No discards and closes, Yes closes only after a successful save, and dismissing the dialog
// keeps the window open with its changes.
void confirm_close_task(AppHandle& app);

// File > Exit: exits at once without unsaved changes, otherwise asks as the close does.
void exit_menu_task(AppHandle& app);

}  // namespace zarvel::app
