#include "zarvel/config/app_context.hpp"

#include <charconv>
#include <stdexcept>

#include "grant_data.hpp"
#include "window_icon.hpp"
#include "zarvel/shell/shell.hpp"

namespace zarvel::config {
namespace {

constexpr const char* kProductName = "ZARVEL";
constexpr const char* kVersion = "0.2.0";
constexpr const char* kLongName = "OpenType Feature Editor";
constexpr const char* kIdentifier = "org.zarvel.editor";
constexpr const char* kDevUrl = "http://localhost:3000/";
constexpr const char* kProjectUrl = "https://gitlab.com/zarvel/zarvel";

std::optional<unsigned> number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Accepts "http://host:port/..." with a host and an explicit or implied port.
bool is_web_url(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  const auto s = url.substr(0, scheme);
  if (s != "http" && s != "https") return false;
  const auto rest = url.substr(scheme + 3);
  return !rest.empty() && rest[0] != '/' && rest[0] != ':';
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (v.build.empty()) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    if (v.pre.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto d1 = text.find('.');
  const auto d2 = d1 == std::string_view::npos ? d1 : text.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  auto major = number(text.substr(0, d1));
  auto minor = number(text.substr(d1 + 1, d2 - d1 - 1));
  auto patch = number(text.substr(d2 + 1));
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

AppContext build_app_context() {
  AppContext context;
  AppConfig& c = context.config;
  c.product_name = kProductName;
  c.version = kVersion;
  c.identifier = kIdentifier;
  c.windows.push_back({std::string(kMainWindow), "index.html", std::string(kProductName) + " - " + kLongName, 1200.0, 800.0});
  c.global_bridge = true;
  c.content_security_policy = std::nullopt;
  c.dev_url = kDevUrl;
  c.frontend_dist = "../zarvel-wasm/dist";
  c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/icon.icns", "icons/icon.ico"};
  c.external_binaries = {"binaries/fontc"};
  c.project_url = project_url();

  auto version = parse_semver(c.version);
  if (!version) throw std::runtime_error("the package version \"" + c.version + "\" is not a version");
  if (!is_web_url(c.dev_url)) throw std::runtime_error("the development page address \"" + c.dev_url + "\" is not a URL");
  context.package = {kProductName, *version, "", "", "zarvel"};

  context.manifests = permission_manifests();
  auto grants = window_grants(context.manifests, c.windows.front().label);
  if (!grants) throw std::runtime_error(grants.error());
  context.grants = std::move(grants).value();

  context.assets = &zarvel_page_assets();
  context.default_window_icon.assign(kWindowIcon16, kWindowIcon16 + sizeof kWindowIcon16);
  if (c.global_bridge) context.bridge_scripts = {shell::default_bridge_script()};
  return context;
}

std::string window_start_url(const AppContext& context) {
#ifdef ZARVEL_DEV_PAGE
  return context.config.dev_url;
#else
  return std::string(kAppOrigin) + "/" + context.config.windows.front().url;
#endif
}

std::vector<std::string> local_origins(const AppContext& context) {
#ifdef ZARVEL_DEV_PAGE
  std::string dev = context.config.dev_url;
  if (!dev.empty() && dev.back() == '/') dev.pop_back();
  return {std::string(kAppOrigin), dev};
#else
  (void)context;
  return {std::string(kAppOrigin)};
#endif
}

const char* project_url() { return kProjectUrl; }

}  // namespace zarvel::config
