#include "grant_data.hpp"

#include <utility>
#include <vector>

namespace zarvel::config {
namespace {

const std::string kAppManifest = "__app-acl__";

void add_permission(Manifest& m, std::string id, std::vector<std::string> commands) {
  m.permissions[id] = Permission{id, std::move(commands), {}};
}

Manifest app_manifest() {
  Manifest m;
  add_permission(m, "allow-compileandpreview", {"compileandpreview"});
  add_permission(m, "allow-export-otf", {"export_otf"});
  add_permission(m, "allow-export-ttf", {"export_ttf"});
  add_permission(m, "allow-highlight-fea", {"highlight_fea"});
  add_permission(m, "allow-modification-checks", {"set_fea_modified", "check_unsaved_changes"});
  add_permission(m, "allow-open-ufo-folder", {"open_ufo_folder"});
  // Only the File menu saves and reloads; no grant uses this.
  add_permission(m, "allow-save-and-reload", {"save_and_reload"});
  add_permission(m, "allow-save-ufo", {"save_ufo"});
  add_permission(m, "allow-save-ufo-as", {"save_ufo_as"});
  add_permission(m, "allow-update-fea-content", {"update_fea_content"});
  m.permission_sets["allow-app-commands"] = PermissionSet{
      "allow-app-commands",
      "",
      {"allow-compileandpreview", "allow-export-ttf", "allow-export-otf", "allow-open-ufo-folder", "allow-update-fea-content",
       "allow-save-ufo", "allow-save-ufo-as", "allow-modification-checks", "allow-highlight-fea"}};
  return m;
}

// A shell command group: one permission per command and a "default" set of all of them.
Manifest group_manifest(const std::string& prefix, const std::vector<std::pair<std::string, std::string>>& commands) {
  Manifest m;
  m.default_permission = "default";
  PermissionSet all{"default", "", {}};
  for (const auto& [permission, command] : commands) {
    add_permission(m, permission, {prefix + command});
    all.permissions.push_back(permission);
  }
  m.permission_sets["default"] = all;
  return m;
}

}  // namespace

std::map<std::string, Manifest> permission_manifests() {
  std::map<std::string, Manifest> manifests;
  manifests[kAppManifest] = app_manifest();
  manifests["core:event"] = group_manifest(
      "plugin:event|", {{"allow-emit", "emit"}, {"allow-emit-to", "emit_to"}, {"allow-listen", "listen"}, {"allow-unlisten", "unlisten"}});
  manifests["dialog"] = group_manifest("plugin:dialog|", {{"allow-ask", "ask"},
                                                          {"allow-confirm", "confirm"},
                                                          {"allow-message", "message"},
                                                          {"allow-open", "open"},
                                                          {"allow-save", "save"}});
  // The file-system, URL-opener and side-car plug-ins publish no command to the page.
  manifests["fs"] = Manifest{};
  manifests["opener"] = Manifest{};
  manifests["shell"] = Manifest{};
  return manifests;
}

Result<shell::GrantTable, std::string> window_grants(const std::map<std::string, Manifest>& manifests,
                                                      const std::string& window) {
  // The window's capability: the program's commands, events and dialogs; listening is also
  // granted scoped to the program's three events.
  const std::vector<std::pair<std::string, std::string>> capability = {
      {kAppManifest, "allow-app-commands"}, {"core:event", "default"}, {"dialog", "default"}};
  shell::GrantTable table;
  const shell::CommandGrant grant{true, {window}, {}, std::nullopt};
  for (const auto& [manifest_name, set_name] : capability) {
    auto manifest = manifests.find(manifest_name);
    if (manifest == manifests.end()) return Err("unknown permission manifest " + manifest_name);
    auto set = manifest->second.permission_sets.find(set_name);
    if (set == manifest->second.permission_sets.end()) return Err("unknown permission set " + manifest_name + ":" + set_name);
    for (const auto& permission_name : set->second.permissions) {
      auto permission = manifest->second.permissions.find(permission_name);
      if (permission == manifest->second.permissions.end()) {
        return Err("unknown permission " + manifest_name + ":" + permission_name);
      }
      for (const auto& command : permission->second.commands_allow) table.commands[command].push_back(grant);
    }
  }
  table.scopes[0] = shell::GrantScope{"event", {"font-loaded", "compile-preview-completed", "compile-preview-requested"}};
  table.commands["plugin:event|listen"].push_back(shell::CommandGrant{true, {window}, {}, 0});
  return table;
}

}  // namespace zarvel::config
