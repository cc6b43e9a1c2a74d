/*
 * Builds and runs the single application window. Shell::run initialises GTK, creates a WebKit
 * context that serves the app scheme, and connects the view's and window's signals to the handlers
 * here. It then loads the start page, calls the caller's setup hook and blocks in the GTK main
 * loop until the window is destroyed, a termination signal arrives or an exit is requested. Every
 * handler gets the shared Shell::Impl as user data and works on its fields on the main thread.
 * Callers on other threads reach the loop through post_to_main, as emit, request_exit and
 * close_window do. end_loop records the exit code and stops the loop.
 */
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "shell_impl.hpp"
#include "zarvel/shell/local_origin.hpp"
#include "zarvel/shell/timing_marks.hpp"

namespace zarvel::shell {

// The function is boxed on the heap. The idle callback runs it once, since returning
// G_SOURCE_REMOVE drops the source, and the destroy notify then deletes the box.
void post_to_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

namespace {

// Returning TRUE keeps the window open. It stays open only if the handler held the CloseRequest;
// with no handler installed, the window always closes.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* impl = static_cast<Shell::Impl*>(data);
  CloseRequest request;
  if (impl->window_event_handler) {
    WindowEvent event{WindowEvent::Kind::CloseRequested, impl->settings.window.label, &request};
    impl->window_event_handler(event);
  }
  return request.held() ? TRUE : FALSE;
}

// The pointers are cleared before the handler runs, so it already sees no window. The loop then
// ends with the stored exit_code, which keeps a code set by request_exit.
void on_destroy(GtkWidget*, gpointer data) {
  auto* impl = static_cast<Shell::Impl*>(data);
  impl->window_alive = false;
  impl->window = nullptr;
  impl->web_view = nullptr;
  if (impl->window_event_handler) {
    WindowEvent event{WindowEvent::Kind::Destroyed, impl->settings.window.label, nullptr};
    impl->window_event_handler(event);
  }
  impl->end_loop(impl->exit_code);
}

// Returns FALSE so GTK's own focus handling still runs.
gboolean on_focus(GtkWidget*, GdkEventFocus* focus, gpointer data) {
  auto* impl = static_cast<Shell::Impl*>(data);
  if (impl->window_event_handler) {
    WindowEvent event{focus->in != 0 ? WindowEvent::Kind::Focused : WindowEvent::Kind::Unfocused,
                      impl->settings.window.label, nullptr};
    impl->window_event_handler(event);
  }
  return FALSE;
}

bool is_external_link(const char* uri) {
  if (uri == nullptr) return false;
  const std::string_view u(uri);
  return u.starts_with("http://") || u.starts_with("https://") || u.starts_with("mailto:") || u.starts_with("tel:");
}

// The view shows the program's own pages and nothing else: a page of another origin would get
// the project's events. Links meant for a new window, or clicked with Ctrl or Shift, open in the
// system browser when the opener is on; every other way out is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* impl = static_cast<Shell::Impl*>(data);
  // Other decision types, such as responses, are left to WebKit's default.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  // A request for a new window always wants outside. A link wants outside only when it was clicked
  // with Ctrl or Shift held.
  const bool wants_outside = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                             (link && (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0);
  if (impl->has_plugin("opener") && wants_outside && is_external_link(uri)) {
    // The URI is copied into the task, because the request's string does not outlive this handler.
    impl->pool.spawn([uri = std::string(uri)] { g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr); });
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Only same-view navigation to a local origin proceeds. A new-window action to a local page
  // falls through and is refused.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
      local_origin_of(uri, impl->settings.local_origins)) {
    return FALSE;
  }
  // The logged address is cut to 200 characters.
  const std::string shown = uri == nullptr ? "(no address)" : std::string(uri).substr(0, 200);
  std::fprintf(stderr, "❌ Navigation refused: %s is not the application's page\n", shown.c_str());
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The page's alert() and confirm() become native message dialogs; prompts keep WebKit's own.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* impl = static_cast<Shell::Impl*>(data);
  if (!impl->has_plugin("dialog")) return FALSE;
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  // The extra reference keeps the dialog alive until the done callback closes and releases it.
  // Returning TRUE tells WebKit not to show its own dialog.
  webkit_script_dialog_ref(dialog);
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  impl->show_message_dialog(DialogKind::Info, impl->settings.window.title, webkit_script_dialog_get_message(dialog),
                            confirm ? 2 : 0, [dialog, confirm](bool ok) {
                              if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, ok ? TRUE : FALSE);
                              webkit_script_dialog_close(dialog);
                              webkit_script_dialog_unref(dialog);
                            });
  return TRUE;
}

// The window holds one application page, not a browser: the engine's own menu keeps its editing
// items but loses the navigation ones, whose Reload would throw away the page's state (the open
// font's summary, the editor's history) while the program still holds the project.
bool navigates(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      return true;
    default:
      return false;
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // The list is copied because removing items changes the menu's own list while it is walked.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* it = items; it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    if (navigates(webkit_context_menu_item_get_stock_action(item))) webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  // A menu left with nothing to offer is not shown at all.
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

// What was parked for the previous document is never fetched now.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Committed is the point where the new document replaces the old one, so parked keys handed to
  // the old page are dropped then.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Shell::Impl*>(data)->parked.clear();
}

void on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  std::fprintf(stderr, "❌ The page %s could not be loaded: %s\n", uri, error != nullptr ? error->message : "unknown error");
}

// Ends the loop with the code a shell gives a process the signal ended; the source goes with
// it, so the signal's default action is back for a second one.
template <int Signal>
gboolean on_termination(gpointer data) {
  // For example, SIGTERM (15) gives 143 and SIGINT (2) gives 130.
  static_cast<Shell::Impl*>(data)->end_loop(128 + Signal);
  return G_SOURCE_REMOVE;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* impl = static_cast<Shell::Impl*>(data);
  // Only the first session request gets the existing view. Later ones, or any made before the view
  // exists, get null.
  if (impl->automation_view_taken || impl->web_view == nullptr) return nullptr;
  impl->automation_view_taken = true;
  return impl->web_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* impl = static_cast<Shell::Impl*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, impl->settings.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), impl);
}

}  // namespace

// The code is stored on every call. The exchange makes sure gtk_main_quit runs only once, and only
// while run has marked the loop as running.
void Shell::Impl::end_loop(int code) {
  exit_code = code;
  if (loop_running.exchange(false)) {
    loop_ended = true;
    gtk_main_quit();
  }
}

Shell::Shell(ShellSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

Shell::~Shell() = default;

bool Shell::Impl::has_plugin(std::string_view name) const {
  for (const auto& p : plugins) {
    if (p == name) return true;
  }
  return false;
}

// Only the four names below are accepted, and each only once. The order of registration is kept in
// plugins.
Result<std::monostate, std::string> Shell::register_plugin(const std::string& name) {
  static constexpr std::string_view kKnown[] = {"shell", "dialog", "fs", "opener"};
  bool known = false;
  for (auto k : kKnown) known = known || k == name;
  if (!known) return Err("unknown plug-in \"" + name + "\"");
  if (impl_->has_plugin(name)) return Err("plug-in \"" + name + "\" is already registered");
  impl_->plugins.push_back(name);
  return std::monostate{};
}

const std::vector<std::string>& Shell::plugins() const { return impl_->plugins; }

void Shell::on_command(CommandHandler handler) { impl_->command_handler = std::move(handler); }
void Shell::on_window_event(std::function<void(WindowEvent&)> handler) { impl_->window_event_handler = std::move(handler); }
void Shell::on_menu_event(std::function<void(const std::string&)> handler) { impl_->menu_event_handler = std::move(handler); }

// Returns 101 when no display opens or setup fails, and otherwise the code left in exit_code when
// the loop ends.
int Shell::run(const std::function<std::optional<std::string>(Shell&)>& setup) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    std::fprintf(stderr, "❌ Running the application failed: cannot open the display (is DISPLAY set and reachable?)\n");
    return 101;
  }
  Impl& s = *impl_;
  const WindowSettings& ws = s.settings.window;

  WebKitWebContext* context = webkit_web_context_new();
  // The scheme handler gets a bare pointer to the Impl with no destroy notify, so the Impl must
  // outlive the context.
  webkit_web_context_register_uri_scheme(
      context, "app",
      [](WebKitURISchemeRequest* request, gpointer data) { static_cast<Impl*>(data)->serve_asset(request); }, &s,
      nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  // Secure and CORS-enabled, so a page of another origin can fetch parked replies that carry
  // Access-Control-Allow-Origin.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  if (s.settings.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &s);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  s.install_bridge(content);

  s.web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                            "is-controlled-by-automation", s.settings.automation ? TRUE : FALSE, nullptr));
  // The view holds its own references to the content manager and the context, so the local ones
  // can go.
  g_object_unref(content);
  g_object_unref(context);
  if (s.settings.automation) {
    // Under test the page's console goes to standard output, where the tests can read it.
    g_object_set(webkit_web_view_get_settings(s.web_view), "enable-write-console-messages-to-stdout", TRUE, nullptr);
  }
  g_signal_connect(s.web_view, "decide-policy", G_CALLBACK(on_decide_policy), &s);
  g_signal_connect(s.web_view, "load-failed", G_CALLBACK(on_load_failed), &s);
  g_signal_connect(s.web_view, "load-changed", G_CALLBACK(on_load_changed), &s);
  g_signal_connect(s.web_view, "script-dialog", G_CALLBACK(on_script_dialog), &s);
  g_signal_connect(s.web_view, "context-menu", G_CALLBACK(on_context_menu), &s);

  s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(s.window), ws.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(s.window), ws.width, ws.height);
  gtk_widget_set_name(s.window, ws.label.c_str());
  // The icon is set only when the buffer is exactly size × size RGBA pixels, for example 32 × 32 ×
  // 4 = 4096 bytes; any other length leaves the default icon.
  if (ws.icon_rgba.size() == static_cast<std::size_t>(ws.icon_size * ws.icon_size * 4)) {
    GBytes* bytes = g_bytes_new(ws.icon_rgba.data(), ws.icon_rgba.size());
    GdkPixbuf* icon =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, ws.icon_size, ws.icon_size, ws.icon_size * 4);
    gtk_window_set_icon(GTK_WINDOW(s.window), icon);
    g_object_unref(icon);
    g_bytes_unref(bytes);
  }
  s.accel_group = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(s.window), s.accel_group);
  s.layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // Packed at the end, so a menu bar packed into the box later sits above the view.
  gtk_box_pack_end(GTK_BOX(s.layout), GTK_WIDGET(s.web_view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(s.window), s.layout);
  g_signal_connect(s.window, "delete-event", G_CALLBACK(on_delete_event), &s);
  g_signal_connect(s.window, "destroy", G_CALLBACK(on_destroy), &s);
  g_signal_connect(s.window, "focus-in-event", G_CALLBACK(on_focus), &s);
  g_signal_connect(s.window, "focus-out-event", G_CALLBACK(on_focus), &s);
  s.window_alive = true;

  webkit_web_view_load_uri(s.web_view, ws.url.c_str());
  gtk_widget_show_all(s.window);
  gtk_widget_grab_focus(GTK_WIDGET(s.web_view));

  if (setup) {
    // A failing hook returns before the loop starts, and the window is left as built.
    if (auto failure = setup(*this)) {
      std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", failure->c_str());
      return 101;
    }
  }
  // Asked to end (logout, shutdown, kill, Ctrl+C in a terminal): the loop ends as on closing, so
  // the caller's clean-up runs; unsaved changes are not asked about. A second signal kills.
  g_unix_signal_add(SIGTERM, on_termination<SIGTERM>, &s);
  g_unix_signal_add(SIGINT, on_termination<SIGINT>, &s);
  g_unix_signal_add(SIGHUP, on_termination<SIGHUP>, &s);
  // The flag is set only now, so end_loop calls made before this point record a code but do not
  // quit.
  s.loop_running = true;
  gtk_main();
  s.loop_running = false;
  s.loop_ended = true;
  // The window is gone, but X may not know yet: the caller can take a while to end.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  return s.exit_code;
}

bool Shell::has_window() const { return impl_->window_alive; }

const std::string& Shell::window_label() const { return impl_->settings.window.label; }

bool Shell::emit(std::string_view event, std::string_view json_payload) { return emit(event, json_payload, {}); }

// Returns false when the window is gone or the payload is not valid JSON. True means only that
// delivery was queued on the main loop.
bool Shell::emit(std::string_view event, std::string_view json_payload, Attachments bytes) {
  if (!impl_->window_alive) return false;
  if (!nlohmann::json::accept(json_payload)) return false;
  timing_mark("event-posted");
  // Compressed on the caller's thread, so the main loop only hands it over.
  if (auto gzipped = gzip_if_worth_parking(json_payload)) {
    post_to_main([impl = impl_.get(), event = std::string(event), gzipped = std::move(*gzipped),
                  bytes = std::move(bytes)]() mutable {
      impl->deliver_gzipped_event(event, std::move(gzipped), std::move(bytes));
    });
    return true;
  }
  post_to_main([impl = impl_.get(), event = std::string(event), payload = std::string(json_payload),
                bytes = std::move(bytes)]() mutable { impl->send_event(event, payload, {}, std::move(bytes)); });
  return true;
}

void Shell::request_exit(int code) {
  // Once the loop has ended, nothing will run posted work. Stdio is flushed and the process ends
  // at once, skipping destructors and atexit handlers.
  if (impl_->loop_ended) {
    // Nothing left to hand the request to: leave now.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  post_to_main([impl = impl_.get(), code] {
    impl->exit_code = code;
    if (impl->window != nullptr) {
      // Destroying the window runs on_destroy, which ends the loop with the code stored just
      // above.
      gtk_widget_destroy(impl->window);  // no delete-event: no close request
    } else {
      impl->end_loop(code);
    }
  });
}

void Shell::close_window() {
  post_to_main([impl = impl_.get()] {
    // gtk_window_close goes through delete-event, so unlike request_exit the handler can hold the
    // close.
    if (impl->window != nullptr) gtk_window_close(GTK_WINDOW(impl->window));
  });
}

void Shell::open_url(const std::string& url) {
  GError* error = nullptr;
  // Runs on the caller's thread, and a failure to launch is dropped without a report.
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error) == FALSE) g_clear_error(&error);
}

TaskPool& Shell::pool() { return impl_->pool; }

// Turns an accelerator such as "CmdOrCtrl+Shift+S" into GTK's "<Control><Shift>s". Each part
// before the last is a modifier, and the last is the key. An unknown modifier, an empty string, or
// a result GTK cannot parse gives nothing.
std::optional<std::string> gtk_accelerator_text(std::string_view accelerator) {
  std::string out;
  std::string_view rest = accelerator;
  while (!rest.empty()) {
    const auto plus = rest.find('+', 1);  // a lone "+" may be the key itself
    const std::string_view part = rest.substr(0, plus);
    rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
    if (rest.empty()) {
      std::string key(part);
      // A single-character key is lowercased ("S" becomes "s"); longer names such as "F5" are kept
      // as written.
      if (key.size() == 1) key[0] = static_cast<char>(g_ascii_tolower(key[0]));
      out += key;
      break;
    }
    std::string mod(part);
    for (auto& c : mod) c = static_cast<char>(g_ascii_tolower(c));
    if (mod == "cmdorctrl" || mod == "commandorcontrol" || mod == "ctrl" || mod == "control") {
      out += "<Control>";
    } else if (mod == "shift") {
      out += "<Shift>";
    } else if (mod == "alt" || mod == "option") {
      out += "<Alt>";
    } else if (mod == "super" || mod == "meta") {
      out += "<Super>";
    } else {
      return std::nullopt;
    }
  }
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(out.c_str(), &key, &mods);
  // GTK reports an unparsable accelerator as key 0.
  if (key == 0) return std::nullopt;
  return out;
}

}  // namespace zarvel::shell
