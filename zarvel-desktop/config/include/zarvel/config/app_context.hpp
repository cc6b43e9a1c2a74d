#pragma once
// Everything the program is configured with. Compiled in; nothing is read at run time.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/shell/asset_table.hpp"
#include "zarvel/shell/grants.hpp"

namespace zarvel::config {

struct SemVer {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  std::string pre;
  std::string build;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allow;
  std::vector<std::string> commands_deny;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

struct Manifest {
  std::optional<std::string> default_permission;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
};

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
  std::string identifier;
  std::vector<WindowConfig> windows;
  bool global_bridge = true;
  std::optional<std::string> content_security_policy;
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  std::vector<std::string> external_binaries;
  std::string project_url;  // behind the Help menu's items
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  std::map<std::string, Manifest> manifests;  // by manifest name
  shell::GrantTable grants;                   // of the window "main"
  const shell::AssetTable* assets = nullptr;
  std::vector<std::uint8_t> default_window_icon;  // 16 x 16 RGBA
  std::vector<std::string> bridge_scripts;
};

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kSidecarCompiler = "fontc";
inline constexpr std::string_view kAppOrigin = "app://localhost";

// Builds the context; throws std::runtime_error when one of its texts does not parse.
AppContext build_app_context();

// The address of the project's web pages (the Help menu), without building a whole context.
const char* project_url();

// "MAJOR.MINOR.PATCH[-pre][+build]"; nothing when the text is not a version.
std::optional<SemVer> parse_semver(std::string_view text);

// The URL the window opens: the asset store's index page, or the development server.
std::string window_start_url(const AppContext& context);
// Origins whose pages are our own content.
std::vector<std::string> local_origins(const AppContext& context);

}  // namespace zarvel::config

// Generated from the page build folder.
const zarvel::shell::AssetTable& zarvel_page_assets();
