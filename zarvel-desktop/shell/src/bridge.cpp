// The page side of the shell: requests from the bridge script, grant checks, replies and events.
#include <glib.h>

#include <chrono>
#include <cstdio>

#include "shell_impl.hpp"
#include "zarvel/shell/bridge_request.hpp"
#include "zarvel/shell/failure_text.hpp"
#include "zarvel/shell/gzip.hpp"
#include "zarvel/shell/local_origin.hpp"
#include "zarvel/shell/random_key.hpp"
#include "zarvel/shell/timing_marks.hpp"

namespace zarvel::shell {
namespace {

constexpr const char* kChannel = "zarvel";

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Keeps what a later reply needs alive until it is sent.
struct PendingReply {
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

std::string envelope(bool ok, const std::string& json) {
  return ok ? "{\"ok\":true,\"value\":" + json + "}" : "{\"ok\":false,\"error\":" + json + "}";
}

std::string json_text(const nlohmann::json& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void return_reply(const PendingReply& pending, const std::string& text) {
  JSCValue* answer = jsc_value_new_string(pending.context, text.c_str());
  webkit_script_message_reply_return_value(pending.reply, answer);
  g_object_unref(answer);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* impl = static_cast<Shell::Impl*>(data);
  impl->last_page_message_ms = steady_ms();
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  // Replies may come from any thread; they are sent on the main thread, in order. A big one is
  // gzipped here and parked for the page to fetch: crossing into the page costs per byte, far
  // more than compressing.
  Responder respond = [pending, impl](bool ok, std::string json) {
    std::string text = envelope(ok, json);
    const bool big = text.size() > kParkAbove;
    if (big) text = gzip_fast(text);
    post_to_main([pending, impl, big, text = std::move(text)]() mutable {
      if (big) text = "{\"parked\":\"" + impl->park(std::move(text)) + "\"}";
      return_reply(*pending, text);
    });
  };
  // Attachments are parked as they are, each under its own key, which the answer lists.
  BytesResponder respond_with_bytes = [pending, impl](std::string json, Attachments bytes) {
    post_to_main([pending, impl, json = std::move(json), bytes = std::move(bytes)]() mutable {
      const nlohmann::json keys = impl->park_attachments(std::move(bytes));
      std::string text = R"({"ok":true,"value":)" + json + R"(,"bytes":)" + keys.dump() + "}";
      if (text.size() > kParkAbove) text = "{\"parked\":\"" + impl->park(gzip_fast(text)) + "\"}";
      return_reply(*pending, text);
    });
  };
  if (!jsc_value_is_string(value)) {
    respond(false, json_text("malformed request"));
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  // Nothing may escape into the signal's C frames: that would end the program.
  try {
    impl->handle_message(text, respond, std::move(respond_with_bytes));
  } catch (...) {
    respond(false, json_text("request failed: " + current_failure_text()));
  }
  g_free(text);
  return TRUE;
}

std::string string_arg(const nlohmann::json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool bool_arg(const nlohmann::json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

DialogKind dialog_kind(const nlohmann::json& args) {
  const std::string kind = string_arg(args, "kind");
  if (kind == "warning") return DialogKind::Warning;
  if (kind == "error") return DialogKind::Error;
  return DialogKind::Info;
}

nlohmann::json path_or_null(const std::optional<std::filesystem::path>& path) {
  return path ? nlohmann::json(path->string()) : nlohmann::json(nullptr);
}

}  // namespace

namespace {
// "http://localhost:3000" -> "http://localhost"; origins without a port stay as they are.
std::string origin_without_port(const std::string& origin) {
  const auto scheme_end = origin.find("://");
  if (scheme_end == std::string::npos) return origin;
  const auto colon = origin.find(':', scheme_end + 3);
  return colon == std::string::npos ? origin : origin.substr(0, colon);
}
}  // namespace

void Shell::Impl::install_bridge(WebKitUserContentManager* manager) {
  std::string source = settings.bridge_script.empty() ? default_bridge_script() : settings.bridge_script;
  channel_token = random_key();
  static constexpr std::string_view kPlaceholder = "__ZARVEL_CHANNEL_TOKEN__";
  for (auto at = source.find(kPlaceholder); at != std::string::npos; at = source.find(kPlaceholder, at)) {
    source.replace(at, kPlaceholder.size(), channel_token);
  }
  // Only our own pages get the bridge. WebKit's URL patterns compare hosts without ports, so a
  // pattern naming a port never matches: leave the port out here; page_is_local() still checks
  // the exact origin before any request is dispatched.
  std::vector<std::string> patterns;
  for (const auto& origin : settings.local_origins) patterns.push_back(origin_without_port(origin) + "/*");
  std::vector<const gchar*> allow;
  for (const auto& p : patterns) allow.push_back(p.c_str());
  allow.push_back(nullptr);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel, nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::zarvel", G_CALLBACK(on_message), this);
}

std::optional<std::string> Shell::Impl::shown_origin() const {
  if (web_view == nullptr) return std::nullopt;
  const char* uri = webkit_web_view_get_uri(web_view);
  if (uri == nullptr) return std::nullopt;
  return local_origin_of(uri, settings.local_origins);
}

bool Shell::Impl::page_is_local() const { return shown_origin().has_value(); }

namespace {

// The refusal of a shell command whose arguments hold a value nested too deep.
std::optional<std::string> too_deep_refusal(const std::string& command, const nlohmann::json& args) {
  if (is_too_deep(args)) return "malformed request";
  if (!args.is_object()) return std::nullopt;
  for (const auto& [key, value] : args.items()) {
    if (is_too_deep(value)) return invalid_args_text(key, command, kTooDeep);
  }
  return std::nullopt;
}

}  // namespace

// Nothing here copies the arguments: a big text is moved into the task that reads it.
void Shell::Impl::handle_message(const std::string& text, Responder respond, BytesResponder respond_with_bytes) {
  auto request = read_bridge_request(text);
  if (!request) {
    respond(false, json_text("malformed request"));
    return;
  }
  if (request->token != channel_token) {
    respond(false, json_text("request refused: it does not come from the application's page"));
    return;
  }
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  const auto* json_args = std::get_if<nlohmann::json>(&request->payload);
  const nlohmann::json& args = json_args != nullptr ? *json_args : kNoArgs;
  const std::string command = request->command;

  CallOrigin origin{page_is_local(), settings.window.label, settings.window.label};
  if (auto refusal = check_grant(settings.grants, command, origin, args)) {
    respond(false, json_text(*refusal));
    return;
  }
  if (command.starts_with("plugin:")) {
    if (auto refusal = too_deep_refusal(command, args)) {
      respond(false, json_text(*refusal));
      return;
    }
    // The page hands its own emitted events to its listeners after they are admitted here, so
    // their payloads never cross the bridge twice.
    if (!handle_shell_command(command, args, request->delivered_by_page, respond)) {
      respond(false, json_text("Command " + command + " not found"));
    }
    return;
  }
  if (!command_handler ||
      !command_handler(Invocation{std::move(request->command), std::move(request->payload), respond,
                                  std::move(respond_with_bytes), std::move(request->answer_form)})) {
    respond(false, json_text("Command " + command + " not found"));
  }
}

bool Shell::Impl::handle_shell_command(const std::string& command, const nlohmann::json& args,
                                       bool page_delivers, const Responder& respond) {
  if (command == "plugin:event|listen" || command == "plugin:event|unlisten") {
    // Listeners live in the page; the call only has to pass the grants.
    respond(true, "null");
    return true;
  }
  if (command == "plugin:event|emit" || command == "plugin:event|emit_to") {
    const std::string event = string_arg(args, "event");
    if (event.empty()) {
      respond(false, json_text("an event needs a name"));
      return true;
    }
    const std::string target = string_arg(args, "target");
    if (target.empty() || target == settings.window.label) {
      if (!page_delivers) {
        deliver_event(event, json_text(args.contains("payload") ? args["payload"] : nlohmann::json(nullptr)));
      }
    }
    respond(true, "null");
    return true;
  }
  if (!command.starts_with("plugin:dialog|") || !has_plugin("dialog")) return false;
  const std::string title = string_arg(args, "title");
  const std::string message = string_arg(args, "message");
  const DialogKind kind = dialog_kind(args);
  auto* shell_impl = this;
  auto ask_main = [shell_impl](auto show) {
    // Dialogs are answered on the main thread; nothing here waits.
    post_to_main([shell_impl, show] { show(shell_impl); });
  };
  if (command == "plugin:dialog|message") {
    ask_main([=](Impl* impl) { impl->show_message_dialog(kind, title, message, 0, [respond](bool) { respond(true, "null"); }); });
  } else if (command == "plugin:dialog|ask" || command == "plugin:dialog|confirm") {
    const int buttons = command == "plugin:dialog|ask" ? 1 : 2;
    ask_main([=](Impl* impl) {
      impl->show_message_dialog(kind, title, message, buttons, [respond](bool yes) { respond(true, yes ? "true" : "false"); });
    });
  } else if (command == "plugin:dialog|open") {
    const bool directory = bool_arg(args, "directory");
    ask_main([=](Impl* impl) {
      impl->show_choose_dialog(directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, title,
                               std::nullopt, [respond](auto path) { respond(true, json_text(path_or_null(path))); });
    });
  } else if (command == "plugin:dialog|save") {
    std::optional<FileFilterSpec> filter;
    if (auto it = args.find("filters"); it != args.end() && it->is_array() && !it->empty() && (*it)[0].is_object()) {
      const auto& first = (*it)[0];
      FileFilterSpec spec{string_arg(first, "name"), {}};
      if (auto ext = first.find("extensions"); ext != first.end() && ext->is_array()) {
        for (const auto& e : *ext) {
          if (e.is_string()) spec.extensions.push_back(e.get<std::string>());
        }
      }
      filter = spec;
    }
    ask_main([=](Impl* impl) {
      impl->show_choose_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, title, filter,
                               [respond](auto path) { respond(true, json_text(path_or_null(path))); });
    });
  } else {
    return false;
  }
  return true;
}

namespace {

// Runs in the page. The origin is checked again there, by the document that is really shown:
// the view's address may already name the next page, and a page of another origin could define
// its own __ZARVEL__ to catch events. `payload` is a JSON text written into the script: the
// script parser reads a literal of numbers (a compiled font) faster than JSON.parse reads the
// same text handed over as a string. A "__proto__" key means something else in a literal, so
// such a payload goes as a string; a big payload that gzip shrinks well is parked instead.
// `byte_keys` name the parked attachments, in the order of their markers' indexes.
std::string deliver_script(const std::string& origin, const std::string& event, const std::string& parked_key,
                           const std::string& payload, const std::vector<std::string>& byte_keys) {
  const bool literal = payload.find("__proto__") == std::string::npos;
  std::string script = "(() => {if (location.protocol + '//' + location.host !== " + json_text(origin) +
                       ") return false;const bridge = window.__ZARVEL__;if (!bridge) return false;";
  if (!parked_key.empty()) {
    script += "bridge.__deliverParked(" + json_text(event) + "," + json_text(parked_key);
  } else {
    script += "bridge.__deliver(" + json_text(event) + ",";
    script += literal ? payload : "JSON.parse(" + json_text(payload) + ")";
  }
  if (!byte_keys.empty()) script += "," + nlohmann::json(byte_keys).dump();
  return script + ");return true;})()";
}

void on_delivered(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error != nullptr) {
    std::fprintf(stderr, "❌ An event could not be delivered to the page: %s\n", error->message);
    g_error_free(error);
  }
  if (value != nullptr) g_object_unref(value);
}

}  // namespace

std::optional<std::string> gzip_if_worth_parking(std::string_view json_payload) {
  if (json_payload.size() <= kParkAbove) return std::nullopt;
  std::string gzipped = gzip_fast(json_payload);
  if (gzipped.size() * 3 > json_payload.size()) return std::nullopt;
  return gzipped;
}

void Shell::Impl::deliver_event(const std::string& event, const std::string& json_payload) {
  if (auto gzipped = gzip_if_worth_parking(json_payload)) {
    deliver_gzipped_event(event, std::move(*gzipped));
  } else {
    send_event(event, json_payload, {});
  }
}

void Shell::Impl::deliver_gzipped_event(const std::string& event, std::string gzipped_payload, Attachments bytes) {
  if (!shown_origin()) return;
  send_event(event, "null", park(std::move(gzipped_payload)), std::move(bytes));
}

void Shell::Impl::send_event(const std::string& event, const std::string& json_payload, const std::string& parked_key,
                             Attachments bytes) {
  if (web_view == nullptr) return;
  // Events carry the project's text and paths: only the program's own page gets them.
  const auto origin = shown_origin();
  if (!origin) return;
  if (!g_utf8_validate(event.data(), static_cast<gssize>(event.size()), nullptr) ||
      !g_utf8_validate(json_payload.data(), static_cast<gssize>(json_payload.size()), nullptr)) {
    std::fprintf(stderr, "❌ The event %s was not sent: it is not valid UTF-8\n", json_text(event).c_str());
    return;
  }
  const std::string script = deliver_script(*origin, event, parked_key, json_payload,
                                            park_attachments(std::move(bytes)));
  webkit_web_view_evaluate_javascript(web_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, on_delivered, nullptr);
  timing_mark("event-sent");
}

}  // namespace zarvel::shell
