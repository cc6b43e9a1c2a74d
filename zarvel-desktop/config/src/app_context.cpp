/*
 * Assembles the program's compiled-in configuration. build_app_context fills one AppContext from
 * the constants below, the main window's grants, the page asset table and the window icon.
 * window_start_url and local_origins then read that context and, when ZARVEL_DEV_PAGE is defined
 * at compile time, choose the development server over the app origin.
 */
#include "zarvel/config/app_context.hpp"

#include "grant_data.hpp"
#include "window_icon.hpp"
#include "zarvel/shell/bridge_script.hpp"

namespace zarvel::config {
namespace {

constexpr const char* kProductName = "ZARVEL";
constexpr const char* kVersion = "0.2.0";
constexpr const char* kLongName = "OpenType Feature Editor";
constexpr const char* kMainWindow = "main";
constexpr const char* kDevUrl = "http://localhost:3000/";
constexpr const char* kProjectUrl = "https://gitlab.com/zarvel/zarvel";

}  // namespace

AppContext build_app_context() {
  AppContext context;
  AppConfig& c = context.config;
  c.product_name = kProductName;
  c.version = kVersion;
  // The title joins the product name and the long name with " - ", and the page is the asset
  // store's index page.
  c.windows.push_back({kMainWindow, "index.html", std::string(kProductName) + " - " + kLongName, 1200.0, 800.0});
  c.dev_url = kDevUrl;
  context.grants = window_grants(kMainWindow);
  context.assets = &zarvel_page_assets();
  context.default_window_icon.assign(kWindowIcon16, kWindowIcon16 + sizeof kWindowIcon16);
  context.bridge_scripts = {shell::default_bridge_script()};
  return context;
}

std::string window_start_url(const AppContext& context) {
#ifdef ZARVEL_DEV_PAGE
  return context.config.dev_url;
#else
  // Needs at least one window: front() on an empty list is undefined, and build_app_context always
  // adds exactly one.
  return std::string(kAppOrigin) + "/" + context.config.windows.front().url;
#endif
}

std::vector<std::string> local_origins(const AppContext& context) {
#ifdef ZARVEL_DEV_PAGE
  std::string dev = context.config.dev_url;
  // A trailing '/' is dropped so that the development address compares equal to a bare origin
  // (scheme, host and port).
  if (!dev.empty() && dev.back() == '/') dev.pop_back();
  return {std::string(kAppOrigin), dev};
#else
  (void)context;
  return {std::string(kAppOrigin)};
#endif
}

const char* project_url() { return kProjectUrl; }

}  // namespace zarvel::config
