// The baseline for the start-up benchmark: the least a GTK + WebKitGTK program needs to show the
// same page from the same app:// scheme. No bridge, grants, menus or worker pool.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "zarvel/shell/asset_table.hpp"

// serve looks up every request's asset in this table, by the key asset_key_for_path makes from the
// request path.
const zarvel::shell::AssetTable& zarvel_page_assets();

namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
  const std::string key = zarvel::shell::asset_key_for_path(webkit_uri_scheme_request_get_path(request));
  auto body = zarvel_page_assets().get(key);
  const bool found = body.has_value();
  // The body sits on the heap so GBytes can point at it without a copy; the free func below
  // deletes it once the last reference to the bytes is dropped, which may be after serve returns.
  auto* owned = new std::string(found ? std::move(*body) : std::string("not found"));
  const std::string type(found ? zarvel::shell::content_type_for(key, *owned) : "text/plain");
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, found ? 200 : 404, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // serve drops only its own references here, after the response has been handed to
  // finish_with_response.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Every session that asks for a new view gets the one existing view, so automation always drives
// this window's page.
WebKitWebView* view_for_session(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_session), view);
}

}  // namespace

int main() {
  // Set with overwrite before gtk_init and before the context is made, the same three values
  // payload_window sets, so both runs use X11 and the same rendering settings.
  setenv("GDK_BACKEND", "x11", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  gtk_init(nullptr, nullptr);
  const char* e2e = std::getenv("ZARVEL_E2E");
  // Automation needs ZARVEL_E2E to be exactly "1" and WEBKIT_INSPECTOR_SERVER to be set at all;
  // ZARVEL_E2E=true, for example, leaves it off.
  const bool automation = e2e != nullptr && std::strcmp(e2e, "1") == 0 && std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;

  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "app", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context), "app");
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // The view goes along as user data, which on_automation passes on to view_for_session.
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation), view);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "ZARVEL - minimal window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  // Closing the window ends gtk_main, so main then returns 0.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
