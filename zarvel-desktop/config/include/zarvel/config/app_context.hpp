#pragma once
// Everything the program is configured with. Compiled in; nothing is read at run time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/shell/asset_table.hpp"
#include "zarvel/shell/grants.hpp"

namespace zarvel::config {

struct WindowConfig {
  std::string label;
  std::string url;  // page path inside the asset store
  std::string title;
  double width = 0;
  double height = 0;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::vector<WindowConfig> windows;  // exactly one, "main"
  std::string dev_url;                // the page's address in development builds
};

struct AppContext {
  AppConfig config;
  shell::GrantTable grants;  // of the window "main"
  const shell::AssetTable* assets = nullptr;
  std::vector<std::uint8_t> default_window_icon;  // 16 x 16 RGBA
  std::vector<std::string> bridge_scripts;
};

inline constexpr std::string_view kAppOrigin = "app://localhost";

AppContext build_app_context();

// The address of the project's web pages (the Help menu), without building a whole context.
const char* project_url();

// The URL the window opens: the asset store's index page, or the development server.
std::string window_start_url(const AppContext& context);
// Origins whose pages are our own content.
std::vector<std::string> local_origins(const AppContext& context);

}  // namespace zarvel::config

// Generated from the page build folder.
const zarvel::shell::AssetTable& zarvel_page_assets();
