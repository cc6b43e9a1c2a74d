#pragma once
// Which commands a page may call, per window. Checked before a call reaches any handler.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zarvel::shell {

// One admission of one command.
struct CommandGrant {
  bool local_only = true;                // only the program's own page, never a remote one
  std::vector<std::string> windows;      // window labels
  std::vector<std::string> webviews;     // empty: any web view of those windows
  std::optional<std::size_t> scope;      // index into GrantTable::scopes
};

// Allowed values of one named argument, e.g. the event names a listener may attach to.
struct GrantScope {
  std::string argument;
  std::vector<std::string> allow;
};

struct GrantTable {
  std::map<std::string, std::vector<CommandGrant>> commands;  // by command key
  std::map<std::size_t, GrantScope> scopes;
};

// Who is calling.
struct CallOrigin {
  bool local = false;  // the page is served by the program itself
  std::string window;
  std::string webview;
};

// Nothing when the call is admitted, otherwise the refusal text. A call is admitted when some
// grant of its key matches the origin and is either unscoped or its scope allows the argument.
std::optional<std::string> check_grant(const GrantTable& table, std::string_view command, const CallOrigin& origin,
                                       const nlohmann::json& args);

}  // namespace zarvel::shell
