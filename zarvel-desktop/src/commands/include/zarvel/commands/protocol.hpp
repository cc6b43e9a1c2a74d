#pragma once
// The page protocol: every command the native side answers (its name, how its arguments are read,
// its body, where it runs and whether the page may call it) and every event. The page's
// zarvel-wasm/src/protocol.ts declares the same names; a test fails when the two differ.
// A new command is one row in protocol.cpp, its body, and one entry in protocol.ts.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "zarvel/commands/app_handle.hpp"
#include "zarvel/commands/args.hpp"

namespace zarvel::app {

namespace events {
// The summary of an opened font, sent when an open or a reload has loaded it, with the count of
// that load under "load" (text_load.hpp).
inline constexpr std::string_view kFontLoaded = "font-loaded";
// The compile result, or the failure text the page sends in its place.
inline constexpr std::string_view kCompilePreviewCompleted = "compile-preview-completed";
// The Compile menu asks the page to compile with its current text.
inline constexpr std::string_view kCompilePreviewRequested = "compile-preview-requested";
// In the order the page's listening grant names them.
inline constexpr std::array<std::string_view, 3> kAll{kFontLoaded, kCompilePreviewCompleted, kCompilePreviewRequested};
}  // namespace events

namespace requests {
// The editor's text, asked of the page before anything is saved, compiled or asked about.
inline constexpr std::string_view kEditorText = "editor-text";
inline constexpr std::array<std::string_view, 1> kAll{kEditorText};
}  // namespace requests

// Where a command's task runs.
enum class Lane {
  Worker,   // the shared worker pool
  InOrder,  // one after another in arrival order, on the worker pool
  Compile,  // the compile lane: a compiler that takes its time holds up nothing else
};

// Who may invoke a command through the bridge.
enum class Caller {
  Page,        // the page and the menus
  NativeOnly,  // only the menus; the grants refuse it to the page
};

// A command's answer: the value as JSON text when `ok`, otherwise the error value (a JSON string),
// and the raw bytes the value's markers name.
struct Reply {
  bool ok = false;
  std::string json;
  shell::Attachments bytes = {};
};

struct CommandSpec {
  std::string_view name;
  Lane lane;
  Caller caller;
  // Reads the arguments in order (the first that fails is the answer), then runs the body.
  Reply (*run)(AppHandle&, const ArgReader&);
};

// Every command, in the order a name is compared against them.
std::span<const CommandSpec> protocol_commands();

// The command of that exact name, or nullptr.
const CommandSpec* find_command(std::string_view name);

// Renders an error text as the rejection value.
std::string error_json(const std::string& text);

}  // namespace zarvel::app
