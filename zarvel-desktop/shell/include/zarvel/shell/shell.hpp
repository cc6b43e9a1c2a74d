#pragma once
// Our web-view shell: one GTK window with a WebKitGTK view that shows the page from the
// compiled-in asset table (app://localhost/), the page bridge for commands and events, native
// dialogs, menus with accelerators and a worker pool for tasks.
//
// Threads: construct, configure and run() on the main thread. Methods marked "any thread" may be
// called from workers; "main thread" ones only from the setup hook and the handlers the shell
// calls. Dialog calls block their caller and must come from a worker.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "zarvel/core/result.hpp"
#include "zarvel/shell/asset_table.hpp"
#include "zarvel/shell/bridge_script.hpp"
#include "zarvel/shell/byte_attachments.hpp"
#include "zarvel/shell/dialog_types.hpp"
#include "zarvel/shell/grants.hpp"
#include "zarvel/shell/invocation.hpp"
#include "zarvel/shell/page_answer.hpp"
#include "zarvel/shell/task_pool.hpp"

namespace zarvel::shell {

// The application's command handler, on the main thread, for every admitted call that is not one
// of the shell's own. True when it took the call (it will respond); false rejects the call with
// "Command {} not found".
using CommandHandler = std::function<bool(Invocation)>;

// Offered with every close request of the window. A held request leaves the window open; to
// close it later raise a new request (Shell::close_window).
class CloseRequest {
 public:
  void hold() { held_ = true; }
  [[nodiscard]] bool held() const { return held_; }

 private:
  bool held_ = false;
};

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed, Focused, Unfocused };
  Kind kind;
  std::string label;
  CloseRequest* close_request = nullptr;  // set for CloseRequested only
};

struct WindowSettings {
  std::string label = "main";
  std::string title;
  int width = 1200;
  int height = 800;
  std::string url;                    // what the window shows
  std::vector<std::uint8_t> icon_rgba;  // icon_size x icon_size, 4 bytes per pixel, rows top down
  int icon_size = 16;
};

struct ShellSettings {
  WindowSettings window;
  const AssetTable* assets = nullptr;  // served as app://localhost/<key>
  GrantTable grants;
  std::string bridge_script;  // injected at document start into our own pages
  // Origins whose pages count as the program's own content, e.g. "app://localhost".
  std::vector<std::string> local_origins;
  std::string product_name;
  std::string version;
  // Lets a WebDriver session drive the main web view. Never set on a normal start.
  bool automation = false;
};

class Shell {
 public:
  explicit Shell(ShellSettings settings);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // --- before run() ---
  // Turns on a built-in facility by its plug-in name: "shell" (side-car processes), "dialog"
  // (dialog commands for the page; the page's alert and confirm become native dialogs), "fs"
  // (file system), "opener" (links for a new window, or clicked with Ctrl or Shift, open in the
  // system browser). Answers an error for an unknown or repeated name.
  Result<std::monostate, std::string> register_plugin(const std::string& name);
  [[nodiscard]] const std::vector<std::string>& plugins() const;
  void on_command(CommandHandler handler);
  void on_window_event(std::function<void(WindowEvent&)> handler);
  // Called with the identifier of the clicked item (or of the item whose accelerator was pressed).
  void on_menu_event(std::function<void(const std::string& item_id)> handler);

  // Opens the display, creates the window and loads the page, calls `setup` once (a text it
  // answers is a fatal stop with exit code 101), then runs the event loop. Returns the exit code.
  int run(const std::function<std::optional<std::string>(Shell&)>& setup);

  // --- any thread ---
  [[nodiscard]] bool has_window() const;
  [[nodiscard]] const std::string& window_label() const;
  // Sends an event with a JSON payload to the page's listeners of that name. False without a
  // window or when the payload is not JSON.
  bool emit(std::string_view event, std::string_view json_payload);
  // The same with raw bytes beside the payload, each named in it by bytes_marker(i).
  bool emit(std::string_view event, std::string_view json_payload, Attachments bytes);
  // Ends the event loop with `code`; the window goes without a close request.
  void request_exit(int code);
  // Raises a close request, as the window's close button does.
  void close_window();
  void open_url(const std::string& url);
  TaskPool& pool();

  // --- worker threads: shown on the main thread, the caller waits for the answer ---
  std::optional<std::filesystem::path> pick_folder(const std::string& title);
  std::optional<std::filesystem::path> pick_open_file(const std::string& title);
  std::optional<std::filesystem::path> pick_save_file(const std::string& title, const std::optional<FileFilterSpec>& filter);
  DialogAnswer ask(DialogKind kind, const std::string& title, const std::string& text, DialogButtons buttons);
  void message_and_wait(DialogKind kind, const std::string& title, const std::string& text);
  // Any thread: one OK button, nobody waits.
  void show_message(DialogKind kind, const std::string& title, const std::string& text);
  // Asks the page's answerer of `name` (registered with the bridge's core.answer). The page
  // answers only after it has handled every key the window received before this call and every
  // event sent before it, so the answer reflects all of them. A page busy catching up with many
  // keys keeps sending requests of its own; the call gives up only once `timeout` has passed
  // without the page answering or sending anything.
  PageAnswer ask_page(const std::string& name, std::chrono::milliseconds timeout);

  // --- menus, main thread. Items get fresh identifiers; "CmdOrCtrl" in an accelerator is Ctrl,
  // e.g. "CmdOrCtrl+Shift+S". Build menus and items, append them, then set the bar. ---
  std::string menu_bar_new();
  Result<std::string, std::string> menu_new(const std::string& label);
  Result<std::string, std::string> menu_item_new(const std::string& label, const std::optional<std::string>& accelerator);
  std::string menu_separator_new();
  // parent: a menu bar or a menu; child: a menu (only into a bar), an item or a separator.
  Result<std::monostate, std::string> menu_append(const std::string& parent, const std::string& child);
  // Replaces any menu bar the window had.
  Result<std::monostate, std::string> set_window_menu(const std::string& bar);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// "CmdOrCtrl+Shift+S" in GTK's notation ("<Control><Shift>s"); nothing when it is not understood.
std::optional<std::string> gtk_accelerator_text(std::string_view accelerator);

}  // namespace zarvel::shell
