#pragma once
#include <string>

#include "zarvel/shell/grants.hpp"

namespace zarvel::config {

// What the page in `window` may call: the protocol's page commands, the shell's event and dialog
// commands, listening scoped to the protocol's events; nothing of the file system, the URL
// opener or processes.
shell::GrantTable window_grants(const std::string& window);

}  // namespace zarvel::config
