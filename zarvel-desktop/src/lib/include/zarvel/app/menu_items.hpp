#pragma once
// The native menu bar: three menus with their items, accelerators and separators.
#include <optional>
#include <string>
#include <vector>

namespace zarvel::app {

// In the order the menu-event handler compares them.
enum class MenuItem {
  OpenUfo,
  SaveUfo,
  SaveUfoAs,
  SaveAndReload,
  Exit,
  CompileAndPreview,
  ExportTtf,
  ExportOtf,
  ViewOnGitLab,
  Documentation,
  ReportIssue,
  Authors,
};

struct MenuEntry {
  std::optional<MenuItem> item;  // absent for a separator
  std::string text;
  std::string accelerator;  // "CmdOrCtrl+..." notation; empty for none
};

struct MenuLayout {
  std::string title;
  std::vector<MenuEntry> entries;
};

// File, Compile, Help, each with its entries in display order.
const std::vector<MenuLayout>& menu_bar_layout();

}  // namespace zarvel::app
