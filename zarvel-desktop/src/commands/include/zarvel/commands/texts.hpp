#pragma once
// The commands' fixed texts, word for word as the page, the menus, the end-to-end tests and people
// reading the console rely on them: answers, dialog titles and questions, console lines.
// (The argument errors are worded in args.cpp, the protocol's names in protocol.hpp.)
#include <string>

namespace zarvel::app::texts {

// --- Answers of commands whose dialog the user cancelled; no failure dialog follows them.
inline constexpr const char* kNoFolderSelected = "No folder selected";
inline constexpr const char* kNoPathSelected = "No path selected";
inline constexpr const char* kNoExportPath = "No path";
inline constexpr const char* kOpenCancelled = "Open cancelled";

// --- Failure answers.
inline constexpr const char* kStateLockFailed = "State lock failed";
inline constexpr const char* kLockFail = "Lock fail";  // Save As and the compile commands
inline constexpr const char* kNoUfoLoaded = "No UFO loaded";      // Save
inline constexpr const char* kNoUfoFileOpen = "No UFO file open";  // Save and Reload
inline constexpr const char* kNoUfo = "No UFO";                    // the compile commands
inline constexpr const char* kSaveWhileOpening = "Cannot save while a font is being opened";
inline constexpr const char* kOtfExportNotImplemented = "OTF export not implemented";
inline constexpr const char* kEditorTextTimedOut =
    "The editor did not respond for 30 seconds; nothing was written";
inline std::string editor_text_failed(const std::string& why) { return "The editor could not hand over its text: " + why; }
inline constexpr const char* kFontChangedMeanwhile = "Another font was opened while the editor's text was asked for";
inline constexpr const char* kEditorShowsEarlierLoad =
    "The editor does not show the text of the font last opened or reloaded; nothing was written";
inline std::string save_as_target_not_a_ufo(const std::string& target) {
  return "Cannot save as " + target + ": it exists and is neither an empty folder nor a UFO";
}
inline std::string save_as_target_inside_open_ufo(const std::string& target) {
  return "Cannot save as " + target + ": it lies inside the open UFO";
}
inline std::string reload_failed(const std::string& error) { return "Reload failed: " + error; }

// --- Success answers.
inline std::string saved(const std::string& path) { return "Successfully updated " + path; }
inline std::string saved_as(const std::string& path) { return "Saved as " + path; }
inline std::string saved_and_reloaded(const std::string& path) { return "Saved and reloaded: " + path; }
inline std::string exported(const std::string& path) { return "Exported to " + path; }

// --- Dialogs.
inline constexpr const char* kUnsavedChangesTitle = "Unsaved Changes";
inline constexpr const char* kSaveBeforeOpening = "Save changes before opening another font?";
inline constexpr const char* kSaveUfoAsTitle = "Save UFO As";
inline constexpr const char* kExportTtfTitle = "Export TTF";
inline constexpr const char* kTtfFilterName = "TTF";
inline constexpr const char* kOtfNotAvailableTitle = "Not Available";
inline constexpr const char* kOtfExportMessage = "OTF export is not yet implemented.";

// --- Console lines.
inline constexpr const char* kUsingSyntax = "DEBUG: Using Syntax: ";  // followed by the syntax's name
// The numbered steps of Save and Reload.
inline constexpr const char* kReloadTriggered = "DEBUG: [1] save_and_reload triggered";
inline constexpr const char* kReloadLocking = "DEBUG: [2] Attempting to lock state for path retrieval...";
inline std::string reload_path_found(const std::string& path, bool has_text) {
  return "DEBUG: [3] Path found: " + path + ". FEA content present: " + (has_text ? "true" : "false");
}
inline std::string reload_writing_fea(const std::string& file) { return "DEBUG: [4] Writing FEA to " + file; }
inline constexpr const char* kReloadLoadingUfo = "DEBUG: [5] Loading UFO for save operation...";
inline constexpr const char* kReloadSavingUfo = "DEBUG: [6] Saving UFO to disk...";
inline constexpr const char* kReloadLockingAgain = "DEBUG: [7] Locking state to reset modified flag...";
inline constexpr const char* kReloadFlagReset = "DEBUG: [8] fea_modified set to false";
inline constexpr const char* kReloadStarting = "DEBUG: [9] Starting internal reload logic...";
inline constexpr const char* kReloadSuccessful = "DEBUG: [10] Reload successful";
// Its failures, each followed by the reason.
inline constexpr const char* kReloadLockFailed = "DEBUG: ERROR - State lock failed: ";
inline constexpr const char* kReloadNoPath = "DEBUG: ERROR - No UFO path found in state";
inline constexpr const char* kReloadError = "DEBUG: ERROR - ";
inline constexpr const char* kReloadLoadFailed = "DEBUG: ERROR - UFO reload-before-save failed: ";
inline constexpr const char* kReloadSaveFailed = "DEBUG: ERROR - UFO save failed: ";
inline constexpr const char* kReloadReloadFailed = "DEBUG: ERROR - Internal reload failed: ";

}  // namespace zarvel::app::texts
