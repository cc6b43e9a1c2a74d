#include "zarvel/app/application.hpp"

#include "zarvel/shell/process_runner.hpp"

namespace zarvel::app {
namespace {

shell::DialogKind dialog_kind(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return shell::DialogKind::Warning;
    case MessageKind::Error: return shell::DialogKind::Error;
    case MessageKind::Info: break;
  }
  return shell::DialogKind::Info;
}

ProcessEnd process_end(shell::ProcessStop stop) {
  switch (stop) {
    case shell::ProcessStop::TimedOut: return ProcessEnd::TimedOut;
    case shell::ProcessStop::OutputLimit: return ProcessEnd::OutputLimit;
    case shell::ProcessStop::Quitting: return ProcessEnd::Quitting;
    case shell::ProcessStop::Ended: break;
  }
  return ProcessEnd::Ended;
}

}  // namespace

bool Application::emit_to_main(std::string_view event, std::string_view json_payload) {
  return shell_.emit(event, json_payload);
}

std::optional<std::filesystem::path> Application::pick_folder() { return shell_.pick_folder(""); }

std::optional<std::filesystem::path> Application::pick_save_file(const SaveDialogOptions& options) {
  std::optional<shell::FileFilterSpec> filter;
  if (options.filter) filter = shell::FileFilterSpec{options.filter->name, options.filter->extensions};
  return shell_.pick_save_file(options.title, filter);
}

Choice Application::ask_yes_no(MessageKind kind, const std::string& title, const std::string& text) {
  switch (shell_.ask(dialog_kind(kind), title, text, shell::DialogButtons::YesNo)) {
    case shell::DialogAnswer::Accept: return Choice::Yes;
    case shell::DialogAnswer::Decline: return Choice::No;
    case shell::DialogAnswer::Dismiss: break;
  }
  return Choice::Dismissed;
}

void Application::show_message(MessageKind kind, const std::string& title, const std::string& text) {
  shell_.show_message(dialog_kind(kind), title, text);
}

Result<std::filesystem::path, std::string> Application::sidecar_path(const std::string& name) {
  auto dir = shell::executable_dir();
  if (!dir) return Err(dir.error());
  return dir.value() / name;
}

Result<ProcessOutput, std::string> Application::run_process(const ProcessCommand& command) {
  const shell::ProcessLimits limits{command.limits.timeout, command.limits.memory_bytes, command.limits.output_bytes};
  auto result = shell::run_process({command.program, command.args, command.env, command.working_dir, limits});
  if (!result) return Err(result.error());
  return ProcessOutput{result->exit_code, std::move(result->stdout_bytes), std::move(result->stderr_bytes),
                       result->signal, process_end(result->stop)};
}

}  // namespace zarvel::app
