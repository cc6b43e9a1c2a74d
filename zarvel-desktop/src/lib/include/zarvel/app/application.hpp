#pragma once
// The running application: the shell's window plus the project state. It is the AppHandle that
// command bodies, menu tasks and the close confirmation receive, and it lives for the whole run,
// so tasks may keep a reference to it.
#include "zarvel/commands/app_handle.hpp"
#include "zarvel/shell/shell.hpp"

namespace zarvel::app {

class Application : public AppHandle {
 public:
  Application(shell::Shell& shell, StateLock& state, shell::TaskExecutor& compiles)
      : shell_(shell), state_(state), compiles_(compiles) {}

  StateLock& state() override { return state_; }
  bool has_main_window() override { return shell_.has_window(); }
  bool emit_to_main(std::string_view event, std::string_view json_payload) override;
  bool emit_to_main_with_bytes(std::string_view event, std::string_view json_payload, shell::Attachments bytes) override {
    return shell_.emit(event, json_payload, std::move(bytes));
  }
  std::optional<std::filesystem::path> pick_folder() override;
  std::optional<std::filesystem::path> pick_save_file(const SaveDialogOptions& options) override;
  shell::DialogAnswer ask_yes_no(shell::DialogKind kind, const std::string& title, const std::string& text) override;
  void show_message(shell::DialogKind kind, const std::string& title, const std::string& text) override;
  shell::PageAnswer ask_page(const std::string& name, std::chrono::milliseconds timeout) override {
    return shell_.ask_page(name, timeout);
  }
  shell::TaskExecutor& background() override { return shell_.pool(); }
  void request_exit(int code) override { shell_.request_exit(code); }
  void close_main_window() override { shell_.close_window(); }
  void open_url(const std::string& url) override { shell_.open_url(url); }
  Result<std::filesystem::path, std::string> sidecar_path(const std::string& name) override;
  Result<shell::ProcessResult, std::string> run_process(const shell::ProcessSpec& spec) override;

  // The shell itself, for the setup hook (menus) and window handling; main thread only.
  shell::Shell& shell() { return shell_; }
  // Where commands, menu actions and the close confirmation run.
  shell::TaskExecutor& tasks() { return shell_.pool(); }
  // Where compiles and exports run: workers of their own, which saving and closing never wait behind.
  shell::TaskExecutor& compiles() { return compiles_; }

 private:
  shell::Shell& shell_;
  StateLock& state_;
  shell::TaskExecutor& compiles_;
};

}  // namespace zarvel::app
