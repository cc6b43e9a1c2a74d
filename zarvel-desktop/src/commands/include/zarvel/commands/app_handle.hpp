#pragma once
// What command bodies and menu tasks need of the native side. The shell implements it for the
// real window; tests pass a fake. Every method may be called from a worker thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvel/commands/backend_state.hpp"
#include "zarvel/core/result.hpp"

namespace zarvel::app {

enum class MessageKind { Info, Warning, Error };

// Raw bytes beside a JSON text, the same type as the shell's: the text names attachment i where
// it belongs with the shell's bytes marker (zarvel/shell/byte_attachments.hpp).
using ByteAttachments = std::vector<std::vector<std::uint8_t>>;

// How a Yes/No question ended; Dismissed is Escape or closing the dialog without a button.
enum class Choice { Yes, No, Dismissed };

struct FileFilter {
  std::string name;                     // e.g. "TTF"
  std::vector<std::string> extensions;  // without dots, e.g. {"ttf"}
};

struct SaveDialogOptions {
  std::string title;
  std::optional<FileFilter> filter;
};

// Why a process ended: by itself, or killed because it hit a limit or the program quits.
enum class ProcessEnd { Ended, TimedOut, OutputLimit, Quitting };

struct ProcessOutput {
  std::optional<int> exit_code;  // absent when the process ended without one (killed by a signal)
  std::string stdout_bytes;      // collected line by line, each line followed by one "\n"
  std::string stderr_bytes;
  std::optional<int> signal;  // the signal that ended it
  ProcessEnd end = ProcessEnd::Ended;
};

// Bounds for a program we do not trust; exceeding the time or the output kills it and
// everything it started.
struct ProcessLimits {
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::uint64_t> memory_bytes;  // allocations beyond it fail
  std::optional<std::size_t> output_bytes;    // both streams together
};

struct ProcessCommand {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to the inherited environment
  std::optional<std::filesystem::path> working_dir;
  ProcessLimits limits;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual StateLock& state() = 0;

  // The window "main" exists (get_main_window answers something).
  virtual bool has_main_window() = 0;
  // Sends a named event with a compact JSON payload to every listener of the window "main".
  // False when there is no such window or the send failed; callers ignore it.
  virtual bool emit_to_main(std::string_view event, std::string_view json_payload) = 0;
  // The same with raw bytes beside the payload, each named in it by its marker.
  virtual bool emit_to_main_with_bytes(std::string_view event, std::string_view json_payload,
                                       ByteAttachments bytes) = 0;

  // Native dialogs. They are shown on the main thread; these calls block only the calling
  // worker until the user answers. Never call them from the main thread.
  virtual std::optional<std::filesystem::path> pick_folder() = 0;
  virtual std::optional<std::filesystem::path> pick_save_file(const SaveDialogOptions& options) = 0;
  virtual Choice ask_yes_no(MessageKind kind, const std::string& title, const std::string& text) = 0;
  // A message with one OK button, shown without waiting.
  virtual void show_message(MessageKind kind, const std::string& title, const std::string& text) = 0;

  // Ends the event loop with the exit code; no close request is raised.
  virtual void request_exit(int code) = 0;
  // Raises a close request for the window "main", as its close button does.
  virtual void close_main_window() = 0;
  // Opens an address in the system browser; failures are ignored.
  virtual void open_url(const std::string& url) = 0;

  // Side-car programs live beside the executable. Fails only when that folder is unknown.
  virtual Result<std::filesystem::path, std::string> sidecar_path(const std::string& name) = 0;
  // Runs a program without a shell, with /dev/null as its input and within its limits, and
  // collects its exit code and both streams. Fails with the system's error text when the
  // process cannot be started.
  virtual Result<ProcessOutput, std::string> run_process(const ProcessCommand& command) = 0;
};

}  // namespace zarvel::app
