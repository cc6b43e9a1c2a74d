#pragma once
#include <map>
#include <string>

#include "zarvel/config/app_context.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::config {

// The program's own manifest ("__app-acl__") beside those of the shell's command groups.
std::map<std::string, Manifest> permission_manifests();

// Resolves the window's capability against the manifests into its grant table.
Result<shell::GrantTable, std::string> window_grants(const std::map<std::string, Manifest>& manifests,
                                                      const std::string& window);

}  // namespace zarvel::config
