// Requests of the native side that the page answers. Keys reach the page one at a time: while the
// page is busy, WebKit keeps the keys typed so far in the window's process and sends the next only
// when the page has handled the one before. A script sent now would overtake them. So the request
// is only announced by a script; the page answers it when a marker key, sent behind the user's
// keys through the same queue, arrives.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "shell_impl.hpp"

namespace zarvel::shell {
namespace {

// The marker: a key no keyboard sends, with every modifier held. The bridge script knows it by
// the same description and keeps it from the page's own listeners.
constexpr guint kMarkerKeyval = GDK_KEY_F35;
constexpr auto kMarkerModifiers =
    static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_META_MASK);

// The page's answer, as the bridge script settles it: {"answered":true,"value":...},
// {"answered":false} or {"error":"..."}.
PageAnswer read_envelope(const std::string& text) {
  const auto envelope = nlohmann::json::parse(text, nullptr, false);
  if (!envelope.is_object()) return {PageAnswer::Kind::Failed, "the page's answer is not an object"};
  if (auto error = envelope.find("error"); error != envelope.end()) {
    return {PageAnswer::Kind::Failed, error->is_string() ? error->get<std::string>() : error->dump()};
  }
  if (envelope.value("answered", false) != true) return {PageAnswer::Kind::NoAnswerer, {}};
  auto value = envelope.find("value");
  return {PageAnswer::Kind::Answered, value == envelope.end() ? "null" : value->dump()};
}

struct RequestDone {
  std::function<void(PageAnswer)> done;
};

void on_page_answer(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RequestDone> request(static_cast<RequestDone*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error != nullptr) {
    request->done({PageAnswer::Kind::Failed, error->message});
    g_error_free(error);
    return;
  }
  if (value == nullptr || !jsc_value_is_string(value)) {
    request->done({PageAnswer::Kind::NoAnswerer, {}});
  } else {
    gchar* text = jsc_value_to_string(value);
    request->done(read_envelope(text));
    g_free(text);
  }
  if (value != nullptr) g_object_unref(value);
}

// One waiting caller; the main loop fills in the answer.
class AnswerSlot {
 public:
  void set(PageAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answer_) return;
    answer_ = std::move(answer);
    ready_.notify_all();
  }
  std::optional<PageAnswer> wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait_until(lock, deadline, [this] { return answer_.has_value(); });
    return answer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<PageAnswer> answer_;
};

}  // namespace

void Shell::Impl::send_page_request(std::uint64_t id, const std::string& name, std::function<void(PageAnswer)> done) {
  const auto origin = shown_origin();
  if (web_view == nullptr || !origin) {
    done({PageAnswer::Kind::NoAnswerer, {}});
    return;
  }
  // The page of another origin has no bridge of ours; the check runs in the document really shown.
  const std::string body = "if (location.protocol + '//' + location.host !== " + nlohmann::json(*origin).dump() +
                           ") return '{\"answered\":false}';"
                           "const bridge = window.__ZARVEL__;"
                           "if (!bridge || typeof bridge.__request !== 'function') return '{\"answered\":false}';"
                           "return await bridge.__request(id, name);";
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "id", "d", static_cast<double>(id));
  g_variant_dict_insert(&arguments, "name", "s", name.c_str());
  webkit_web_view_call_async_javascript_function(web_view, body.c_str(), static_cast<gssize>(body.size()),
                                                 g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
                                                 on_page_answer, new RequestDone{std::move(done)});
  send_input_marker();
}

void Shell::Impl::cancel_page_request(std::uint64_t id) {
  if (web_view == nullptr || !page_is_local()) return;
  const std::string script = "(() => { const bridge = window.__ZARVEL__; if (bridge && bridge.__cancelRequest) "
                             "bridge.__cancelRequest(" + std::to_string(id) + "); return null; })()";
  webkit_web_view_evaluate_javascript(web_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void Shell::Impl::send_input_marker() {
  GtkWidget* view = GTK_WIDGET(web_view);
  GdkWindow* view_window = gtk_widget_get_window(view);
  if (view_window == nullptr) return;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(view_window));
  GdkDevice* keyboard = seat != nullptr ? gdk_seat_get_keyboard(seat) : nullptr;
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(view_window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = kMarkerModifiers;
    event->key.keyval = kMarkerKeyval;
    if (keyboard != nullptr) gdk_event_set_device(event, keyboard);
    gtk_widget_event(view, event);
    gdk_event_free(event);
  }
}

PageAnswer Shell::ask_page(const std::string& name, std::chrono::milliseconds timeout) {
  if (!impl_->window_alive) return {PageAnswer::Kind::NoAnswerer, {}};
  auto slot = std::make_shared<AnswerSlot>();
  const std::uint64_t id = impl_->next_page_request++;
  post_to_main([impl = impl_.get(), id, name, slot] {
    impl->send_page_request(id, name, [slot](PageAnswer answer) { slot->set(std::move(answer)); });
  });
  const auto asked = std::chrono::steady_clock::now();
  auto deadline = asked + timeout;
  for (;;) {
    if (auto answer = slot->wait_until(deadline)) return std::move(*answer);
    const auto heard = std::chrono::steady_clock::time_point(std::chrono::milliseconds(impl_->last_page_message_ms.load()));
    deadline = std::max(asked, heard) + timeout;
    if (deadline <= std::chrono::steady_clock::now()) break;
  }
  // The page's waiting request would otherwise take the marker of the next one.
  post_to_main([impl = impl_.get(), id] { impl->cancel_page_request(id); });
  return {PageAnswer::Kind::TimedOut, {}};
}

}  // namespace zarvel::shell
