#pragma once
// Internals of Shell shared by its source files. Everything here runs on the main thread unless
// a comment says otherwise.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "zarvel/shell/shell.hpp"

namespace zarvel::shell {

// Runs `fn` on the main loop (always queued, also when called from the main thread).
void post_to_main(std::function<void()> fn);

// Answers and event payloads longer than this travel gzipped through the scheme (see park()).
constexpr std::size_t kParkAbove = 64 * 1024;

// An event payload that gzip shrinks well (coloured text) reaches the page sooner parked; one it
// hardly shrinks (a compiled font's bytes) sooner inline. Nothing when it goes inline.
std::optional<std::string> gzip_if_worth_parking(std::string_view json_payload);

struct Shell::Impl {
  explicit Impl(ShellSettings s) : settings(std::move(s)) {}

  ShellSettings settings;
  std::string channel_token;  // secret shared with the injected bridge script
  // Big answers and event payloads wait here gzipped, and attachments as they are, by a one-time
  // random key, until the page fetches them from the bridge's own path; a new document drops what
  // its predecessor left.
  struct Parked {
    std::string text;   // a gzipped payload
    SharedBytes bytes;  // or an attachment
    const char* content_type;
  };
  std::map<std::string, Parked> parked;
  std::string park(std::string gzipped);
  std::vector<std::string> park_attachments(Attachments bytes);
  std::vector<std::string> plugins;  // in registration order
  bool has_plugin(std::string_view name) const;
  CommandHandler command_handler;
  std::function<void(WindowEvent&)> window_event_handler;
  std::function<void(const std::string&)> menu_event_handler;
  TaskPool pool;

  GtkWidget* window = nullptr;
  GtkWidget* layout = nullptr;  // vertical box: menu bar, web view
  GtkWidget* menu_bar = nullptr;
  GtkAccelGroup* accel_group = nullptr;
  WebKitWebView* web_view = nullptr;
  bool automation_view_taken = false;

  std::atomic<bool> window_alive{false};
  std::atomic<bool> loop_running{false};
  std::atomic<bool> loop_ended{false};
  int exit_code = 0;

  // Menu widgets by identifier; each is owned (ref-sunk) until appended.
  std::map<std::string, GtkWidget*> menu_widgets;
  std::set<std::string> menu_bars;
  std::set<std::string> menus;
  std::set<std::string> attached;
  unsigned next_menu_id = 1;

  // bridge.cpp
  void install_bridge(WebKitUserContentManager* manager);
  std::optional<std::string> shown_origin() const;  // the shown page's origin when it is one of ours
  bool page_is_local() const;
  void handle_message(const std::string& text, Responder respond, BytesResponder respond_with_bytes);
  bool handle_shell_command(const std::string& command, const nlohmann::json& args,
                            bool page_delivers, const Responder& respond);
  void deliver_event(const std::string& event, const std::string& json_payload);
  void deliver_gzipped_event(const std::string& event, std::string gzipped_payload, Attachments bytes = {});
  void send_event(const std::string& event, const std::string& json_payload, const std::string& parked_key,
                  Attachments bytes = {});

  // page_requests.cpp
  std::atomic<std::uint64_t> next_page_request{1};
  // When the page last sent a request (steady clock, in milliseconds): it is alive and working.
  std::atomic<std::int64_t> last_page_message_ms{0};
  void send_page_request(std::uint64_t id, const std::string& name, std::function<void(PageAnswer)> done);
  void cancel_page_request(std::uint64_t id);
  void send_input_marker();

  // scheme.cpp
  void serve_asset(WebKitURISchemeRequest* request);
  void serve_parked(WebKitURISchemeRequest* request, const std::string& key);

  // dialogs.cpp (main thread; `done` receives the answer)
  void show_choose_dialog(GtkFileChooserAction action, const std::string& title, const std::optional<FileFilterSpec>& filter,
                          std::function<void(std::optional<std::filesystem::path>)> done);
  void show_question_dialog(DialogKind kind, const std::string& title, const std::string& text, int buttons,
                            std::function<void(DialogAnswer)> done);
  void show_message_dialog(DialogKind kind, const std::string& title, const std::string& text, int buttons,
                           std::function<void(bool)> done);

  void end_loop(int code);
};

}  // namespace zarvel::shell
