#include "zarvel/commands/failure_dialog.hpp"

#include "zarvel/commands/texts.hpp"

namespace zarvel::app {

bool is_user_cancellation(std::string_view error) {
  return error == texts::kNoFolderSelected || error == texts::kNoPathSelected || error == texts::kNoExportPath ||
         error == texts::kOpenCancelled;
}

void show_failure(AppHandle& app, const std::string& title, const std::string& error) {
  if (is_user_cancellation(error)) return;
  app.show_message(shell::DialogKind::Error, title, error);
}

}  // namespace zarvel::app
