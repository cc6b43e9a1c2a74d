/*
 * Defines the fixed menu bar as a static built on first use: File, Compile and Help, each an
 * ordered list of entries. Accelerators use CmdOrCtrl notation, and separators carry no item.
 */
#include "zarvel/app/menu_items.hpp"

namespace zarvel::app {
namespace {

// Entries without an accelerator get an empty string, which means none.
MenuEntry item(MenuItem id, const char* text, const char* accelerator = "") { return {id, text, accelerator}; }
MenuEntry separator() { return {std::nullopt, "", ""}; }

}  // namespace

const std::vector<MenuLayout>& menu_bar_layout() {
  // Built once on the first call and returned by reference, so callers may keep the reference.
  static const std::vector<MenuLayout> layout = {
      {"File",
       {item(MenuItem::OpenUfo, "Open UFO...", "CmdOrCtrl+O"), item(MenuItem::SaveUfo, "Save UFO", "CmdOrCtrl+S"),
        item(MenuItem::SaveUfoAs, "Save UFO As...", "CmdOrCtrl+Shift+S"),
        item(MenuItem::SaveAndReload, "Save and Reload", "CmdOrCtrl+Shift+R"), separator(),
        item(MenuItem::Exit, "Exit", "CmdOrCtrl+Q")}},
      {"Compile",
       {item(MenuItem::CompileAndPreview, "Compile and Preview", "CmdOrCtrl+P"), separator(),
        item(MenuItem::ExportTtf, "Export as TTF...", "CmdOrCtrl+Shift+T"),
        item(MenuItem::ExportOtf, "Export as OTF...", "CmdOrCtrl+Shift+O")}},
      {"Help",
       {item(MenuItem::ViewOnGitLab, "View on GitLab"), item(MenuItem::Documentation, "Documentation"),
        item(MenuItem::ReportIssue, "Report Issue"), item(MenuItem::Authors, "Authors")}},
  };
  return layout;
}

}  // namespace zarvel::app
