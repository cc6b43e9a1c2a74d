#include "zarvel/commands/failure_dialog.hpp"

namespace zarvel::app {

bool is_user_cancellation(std::string_view error) {
  return error == kNoFolderSelected || error == kNoPathSelected || error == kNoExportPath || error == kOpenCancelled;
}

void show_failure(AppHandle& app, const std::string& title, const std::string& error) {
  if (is_user_cancellation(error)) return;
  app.show_message(MessageKind::Error, title, error);
}

}  // namespace zarvel::app
