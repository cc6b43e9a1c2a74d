// Commands that are routed already but whose bodies have not landed yet. Each answers a clear
// error until its own source file replaces the block below.
#include "commands.hpp"

namespace zarvel::app {
namespace {
std::string not_available(const char* name) { return std::string(name) + " is not available yet"; }
}  // namespace

// --- open_ufo_folder ---
JsonResult open_ufo_folder(AppHandle&) { return Err(not_available("open_ufo_folder")); }

// --- save_ufo ---
TextResult save_ufo(AppHandle&) { return Err(not_available("save_ufo")); }

// --- save_ufo_as ---
TextResult save_ufo_as(AppHandle&, std::optional<std::string>, std::optional<std::string>) {
  return Err(not_available("save_ufo_as"));
}

// --- save_and_reload ---
TextResult save_and_reload(AppHandle&) { return Err(not_available("save_and_reload")); }

}  // namespace zarvel::app
