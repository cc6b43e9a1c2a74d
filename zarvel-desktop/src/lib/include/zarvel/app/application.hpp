#pragma once
// The running application: the shell's window plus the project state. It is the AppHandle that
// command bodies, menu tasks and the close confirmation receive, and it lives for the whole run,
// so tasks may keep a reference to it.
#include <functional>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/shell/shell.hpp"

namespace zarvel::app {

class Application : public AppHandle {
 public:
  Application(shell::Shell& shell, StateLock& state, shell::TaskPool& compile_lane)
      : shell_(shell), state_(state), compile_lane_(compile_lane) {}

  StateLock& state() override { return state_; }
  bool has_main_window() override { return shell_.has_window(); }
  bool emit_to_main(std::string_view event, std::string_view json_payload) override;
  bool emit_to_main_with_bytes(std::string_view event, std::string_view json_payload, ByteAttachments bytes) override {
    return shell_.emit(event, json_payload, std::move(bytes));
  }
  std::optional<std::filesystem::path> pick_folder() override;
  std::optional<std::filesystem::path> pick_save_file(const SaveDialogOptions& options) override;
  Choice ask_yes_no(MessageKind kind, const std::string& title, const std::string& text) override;
  void show_message(MessageKind kind, const std::string& title, const std::string& text) override;
  void request_exit(int code) override { shell_.request_exit(code); }
  void close_main_window() override { shell_.close_window(); }
  void open_url(const std::string& url) override { shell_.open_url(url); }
  Result<std::filesystem::path, std::string> sidecar_path(const std::string& name) override;
  Result<ProcessOutput, std::string> run_process(const ProcessCommand& command) override;

  // The shell itself, for the setup hook (menus) and window handling; main thread only.
  shell::Shell& shell() { return shell_; }
  // Starts a task on the worker pool (menu actions, the close confirmation); never waits.
  void spawn(std::function<void()> task) { shell_.pool().spawn(std::move(task)); }
  // Starts a compile or an export on the workers of their own, which saving and closing never
  // wait behind.
  void spawn_compile(std::function<void()> task) { compile_lane_.spawn(std::move(task)); }

 private:
  shell::Shell& shell_;
  StateLock& state_;
  shell::TaskPool& compile_lane_;
};

}  // namespace zarvel::app
