#pragma once
// What command bodies and menu tasks need of the native side. The application implements it over
// the shell for the real window; tests pass a fake. Every method may be called from a worker thread.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zarvel/commands/backend_state.hpp"
#include "zarvel/compile/compiler_host.hpp"
#include "zarvel/shell/byte_attachments.hpp"
#include "zarvel/shell/dialog_types.hpp"
#include "zarvel/shell/page_answer.hpp"
#include "zarvel/shell/task_pool.hpp"

namespace zarvel::app {

struct SaveDialogOptions {
  std::string title;
  std::optional<shell::FileFilterSpec> filter;
};

// Also the compiler's host: side-car programs are found and run through it.
class AppHandle : public compile::CompilerHost {
 public:
  virtual StateLock& state() = 0;

  // The window "main" exists.
  virtual bool has_main_window() = 0;
  // Sends a named event with a compact JSON payload to every listener of the window "main".
  // False when there is no such window or the send failed; callers ignore it.
  virtual bool emit_to_main(std::string_view event, std::string_view json_payload) = 0;
  // The same with raw bytes beside the payload, each named in it by its marker.
  virtual bool emit_to_main_with_bytes(std::string_view event, std::string_view json_payload,
                                       shell::Attachments bytes) = 0;

  // Native dialogs. They are shown on the main thread; these calls block only the calling
  // worker until the user answers. Never call them from the main thread.
  virtual std::optional<std::filesystem::path> pick_folder() = 0;
  virtual std::optional<std::filesystem::path> pick_save_file(const SaveDialogOptions& options) = 0;
  // Yes is Accept, No is Decline; Escape or closing the dialog without a button is Dismiss.
  virtual shell::DialogAnswer ask_yes_no(shell::DialogKind kind, const std::string& title, const std::string& text) = 0;
  // A message with one OK button, shown without waiting.
  virtual void show_message(shell::DialogKind kind, const std::string& title, const std::string& text) = 0;

  // Asks the page's answerer of `name` and waits at most `timeout` (Shell::ask_page). Never call
  // it from the main thread.
  virtual shell::PageAnswer ask_page(const std::string& name, std::chrono::milliseconds timeout) = 0;

  // Where work that no answer waits for runs (removing a compile's folder).
  virtual shell::TaskExecutor& background() = 0;

  // Ends the event loop with the exit code; no close request is raised.
  virtual void request_exit(int code) = 0;
  // Raises a close request for the window "main", as its close button does.
  virtual void close_main_window() = 0;
  // Opens an address in the system browser; failures are ignored.
  virtual void open_url(const std::string& url) = 0;
};

}  // namespace zarvel::app
