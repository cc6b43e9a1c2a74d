#pragma once
// Failures of what the user started from the menu or a confirmation reach the window as a native
// error dialog; cancelling a dialog oneself is not a failure and shows nothing.
#include <functional>
#include <string>
#include <string_view>

#include "zarvel/commands/app_handle.hpp"

namespace zarvel::app {

// Whether `error` is one of the answers of a dialog the user cancelled (texts.hpp).
bool is_user_cancellation(std::string_view error);

// Shows `error` in an error dialog titled `title` unless it is a cancellation; never waits.
void show_failure(AppHandle& app, const std::string& title, const std::string& error);

// Runs `task`, which the user started from a menu or a confirmation. What it throws (running out
// of memory, say) is shown as show_failure does with `title`, and written to standard error.
void run_showing_failure(AppHandle& app, const std::string& title, const std::function<void()>& task);

}  // namespace zarvel::app
