/*
 * Each out-of-line Application method forwards to the shell or to a shell function, mapping its
 * own option types to the shell's arguments.
 */
#include "zarvel/app/application.hpp"

#include "zarvel/shell/process_runner.hpp"

namespace zarvel::app {

bool Application::emit_to_main(std::string_view event, std::string_view json_payload) {
  return shell_.emit(event, json_payload);
}

std::optional<std::filesystem::path> Application::pick_folder() { return shell_.pick_folder(""); }

std::optional<std::filesystem::path> Application::pick_save_file(const SaveDialogOptions& options) {
  return shell_.pick_save_file(options.title, options.filter);
}

shell::DialogAnswer Application::ask_yes_no(shell::DialogKind kind, const std::string& title, const std::string& text) {
  // Yes/no questions always use the YesNo button set, and the answer is passed back unchanged.
  return shell_.ask(kind, title, text, shell::DialogButtons::YesNo);
}

void Application::show_message(shell::DialogKind kind, const std::string& title, const std::string& text) {
  shell_.show_message(kind, title, text);
}

Result<std::filesystem::path, std::string> Application::sidecar_path(const std::string& name) {
  auto dir = shell::executable_dir();
  // If the executable's directory can't be found, its message becomes the error; otherwise the
  // sidecar is the given name joined onto that directory.
  if (!dir) return Err(dir.error());
  return dir.value() / name;
}

Result<shell::ProcessResult, std::string> Application::run_process(const shell::ProcessSpec& spec) {
  return shell::run_process(spec);
}

}  // namespace zarvel::app
