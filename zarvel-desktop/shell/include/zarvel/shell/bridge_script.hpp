#pragma once
#include <string>

namespace zarvel::shell {

// The JavaScript that defines window.__ZARVEL__ in the page.
const std::string& default_bridge_script();

}  // namespace zarvel::shell
