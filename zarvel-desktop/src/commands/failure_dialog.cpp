/*
 * Shows command failures as error dialogs, but drops errors equal to one of the four cancellation
 * texts without showing anything. run_showing_failure catches anything a task throws, logs it to
 * stderr and passes it through the same filter.
 */
#include "zarvel/commands/failure_dialog.hpp"

#include <cstdio>

#include "zarvel/commands/texts.hpp"
#include "zarvel/shell/failure_text.hpp"

namespace zarvel::app {

bool is_user_cancellation(std::string_view error) {
  // The match is exact, so a cancellation text with anything appended still shows a dialog.
  return error == texts::kNoFolderSelected || error == texts::kNoPathSelected || error == texts::kNoExportPath ||
         error == texts::kOpenCancelled;
}

void show_failure(AppHandle& app, const std::string& title, const std::string& error) {
  if (is_user_cancellation(error)) return;
  app.show_message(shell::DialogKind::Error, title, error);
}

void run_showing_failure(AppHandle& app, const std::string& title, const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    const std::string reason = shell::current_failure_text();
    std::fprintf(stderr, "\u274C %s: %s\n", title.c_str(), reason.c_str());
    show_failure(app, title, reason);
  }
}

}  // namespace zarvel::app
