#pragma once
// The one question asked before unsaved changes could be lost (closing, exiting, opening
// another font).
#include <string>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::app {

// Without unsaved changes: true, nothing asked. Otherwise asks `text`: Yes saves first (a failed
// save is the error), No answers true and leaves the changes to the caller, and dismissing the
// dialog answers false: the caller goes no further and nothing is lost.
Result<bool, std::string> settle_unsaved_changes(AppHandle& app, const std::string& title, const std::string& text);

}  // namespace zarvel::app
