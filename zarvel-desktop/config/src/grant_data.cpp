/*
 * Builds one window's grant table. Every protocol command the page may call, and a fixed list of
 * event and dialog commands, get the same grant: local only, bound to that window, and unscoped.
 * Listening then gets a second grant tied to scope 0, which lists the protocol's event names.
 */
#include "grant_data.hpp"

#include <optional>

#include "zarvel/commands/protocol.hpp"

namespace zarvel::config {

shell::GrantTable window_grants(const std::string& window) {
  shell::GrantTable table;
  const shell::CommandGrant grant{true, {window}, {}, std::nullopt};
  for (const auto& command : app::protocol_commands()) {
    // Only commands whose caller is the page get an entry; check_grant refuses any key with no
    // entry.
    if (command.caller == app::Caller::Page) table.commands[std::string(command.name)].push_back(grant);
  }
  for (const char* command : {"plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
                              "plugin:dialog|ask", "plugin:dialog|confirm", "plugin:dialog|message", "plugin:dialog|open",
                              "plugin:dialog|save"}) {
    table.commands[command].push_back(grant);
  }
  shell::GrantScope events{"event", {}};
  for (const auto event : app::events::kAll) events.allow.emplace_back(event);
  table.scopes[0] = std::move(events);
  table.commands["plugin:event|listen"].push_back(shell::CommandGrant{true, {window}, {}, 0});
  return table;
}

}  // namespace zarvel::config
