/*
 * Decides whether a page may run a command: the first grant matching locality, window and webview
 * whose scope accepts the arguments allows it, and otherwise the reason for refusal is returned.
 */
#include "zarvel/shell/grants.hpp"

#include <algorithm>

namespace zarvel::shell {
namespace {

bool listed(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Passes only when args is an object holding the scope's argument as a string on its allow list;
// an unknown scope index refuses.
bool scope_allows(const GrantTable& table, std::size_t scope, const nlohmann::json& args) {
  auto it = table.scopes.find(scope);
  if (it == table.scopes.end() || !args.is_object()) return false;
  auto value = args.find(it->second.argument);
  return value != args.end() && value->is_string() && listed(it->second.allow, value->get<std::string>());
}

}  // namespace

std::optional<std::string> check_grant(const GrantTable& table, std::string_view command, const CallOrigin& origin,
                                       const nlohmann::json& args) {
  const std::string name(command);
  auto grants = table.commands.find(name);
  bool matched_window = false;
  if (grants != table.commands.end()) {
    for (const auto& grant : grants->second) {
      if (grant.local_only && !origin.local) continue;
      if (!listed(grant.windows, origin.window)) continue;
      // An empty webview list admits every webview, while an empty window list admits none.
      if (!grant.webviews.empty() && !listed(grant.webviews, origin.webview)) continue;
      matched_window = true;
      if (!grant.scope || scope_allows(table, *grant.scope, args)) return std::nullopt;
    }
  }
  if (matched_window) return name + " not allowed: the arguments are outside the command's scope";
  if (!origin.local) return name + " not allowed: the page is not the application's own content";
  return name + " not allowed on window \"" + origin.window + "\"";
}

}  // namespace zarvel::shell
