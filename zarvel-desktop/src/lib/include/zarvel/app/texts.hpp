#pragma once
// The application's fixed texts, word for word as people and the end-to-end tests rely on them:
// the dialogs of the menus and of closing, and the console lines. The menus' labels and
// accelerators are in menu_items.cpp; the commands' own texts in zarvel/commands/texts.hpp.
#include <string>

#include "zarvel/commands/texts.hpp"

namespace zarvel::app::texts {

// --- Dialogs.
inline constexpr const char* kOpenFailedTitle = "Open Failed";
inline constexpr const char* kSaveFailedTitle = "Save Failed";
inline constexpr const char* kSaveAsFailedTitle = "Save As Failed";
inline constexpr const char* kSaveAndReloadFailedTitle = "Save and Reload Failed";
inline constexpr const char* kExportFailedTitle = "Export Failed";
inline constexpr const char* kOtfMenuTitle = "Feature Not Available";  // with kOtfExportMessage
// Titled kUnsavedChangesTitle.
inline constexpr const char* kSaveBeforeClosing = "Save changes before closing?";
inline constexpr const char* kExitTitle = "Exit ZARVEL";
inline constexpr const char* kSaveBeforeExiting = "You have unsaved changes. Save before exiting?";

// --- Console lines; the prefixes are followed by the command's answer.
inline std::string menu_clicked(const std::string& item_id) { return "Menu clicked: MenuId(\"" + item_id + "\")"; }
inline constexpr const char* kSaveClicked = "Save clicked!";
inline constexpr const char* kSaveAndReloadClicked = "DEBUG: Save and Reload clicked!";
inline constexpr const char* kSaveSuccess = "\u2705 Save Success: ";
inline constexpr const char* kSaveError = "\u274C Save Error: ";
inline constexpr const char* kSaveAndReloadSuccess = "\u2705 Success: ";
inline constexpr const char* kSaveAndReloadError = "\u274C Error: ";
inline constexpr const char* kOpenError = "\u274C Error: ";

// --- Start-up failures, on standard error before the program ends.
inline constexpr const char* kContextFailed = "\u274C Failed to build the generated application context: ";
inline constexpr const char* kNoContextThread = "unable to create thread with 8MiB stack: ";
inline constexpr const char* kPluginFailed = "Failed to register plug-in: ";
inline constexpr const char* kNoMainWindow = "Failed to get main window";

// --- On standard error when the program ends before a replaced font folder is removed.
inline constexpr const char* kRemovalUnfinished =
    "\u274C A replaced font folder is still being removed; the next save of that font removes what is left";

}  // namespace zarvel::app::texts
