// Serves app://localhost/<path> from the asset table, and the bridge's parked payloads and bytes.
#include <libsoup/soup.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shell_impl.hpp"
#include "zarvel/shell/random_key.hpp"
#include "zarvel/shell/timing_marks.hpp"

namespace zarvel::shell {
namespace {

// Paths under this prefix name parked entries: "/__zarvel_bridge/ab12" looks up the key "ab12"
// instead of an asset.
constexpr std::string_view kParkedPath = "/__zarvel_bridge/";

// These overloads let bytes_of reach the data of either owner kind: a string directly, or the
// vector a SharedBytes points to.
const std::string& contents(const std::string& text) { return text; }
const std::vector<std::uint8_t>& contents(const SharedBytes& bytes) { return *bytes; }

// The body is served from where it lies, kept alive by its owner until the stream lets go.
template <class Owner>
GBytes* bytes_of(Owner owner) {
  auto* kept = new Owner(std::move(owner));  // moved first: a short string's characters move with it
  const auto& body = contents(*kept);
  // body.data() points into the heap copy, so the GBytes stays valid until its last reference
  // drops and the free function deletes the owner.
  return g_bytes_new_with_free_func(body.data(), body.size(), [](gpointer p) { delete static_cast<Owner*>(p); }, kept);
}

// Takes over the caller's reference to bytes: the memory stream holds its own, the stream is
// handed to the response, and the response to the request, so each local reference is dropped
// right after use.
void respond(WebKitURISchemeRequest* request, int status, const char* reason, GBytes* bytes, std::string_view type,
             const std::string& allow_origin = {}) {
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  const std::string content_type(type);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  // Streaming compilation of the WebAssembly module looks at the real response header.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(size).c_str());
  // An empty allow_origin adds no CORS header, so only the parked replies carry one.
  if (!allow_origin.empty()) soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Convenience form for string bodies: the string is moved into a GBytes owner, so no copy of the
// body is made.
void respond(WebKitURISchemeRequest* request, int status, const char* reason, std::string body, std::string_view type,
             const std::string& allow_origin = {}) {
  respond(request, status, reason, bytes_of(std::move(body)), type, allow_origin);
}

}  // namespace

void Shell::Impl::serve_asset(WebKitURISchemeRequest* request) {
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  if (raw_path != nullptr && std::string_view(raw_path).starts_with(kParkedPath)) {
    serve_parked(request, std::string(std::string_view(raw_path).substr(kParkedPath.size())));
    return;
  }
  // A request without a path is served as "/".
  const std::string key = asset_key_for_path(raw_path != nullptr ? raw_path : "/");
  std::optional<std::string> body;
  // Without an asset table, every asset request ends in the 404 below.
  if (settings.assets != nullptr) body = settings.assets->get(key);
  if (!body) {
    std::fprintf(stderr, "❌ Page asset not found: %s\n", key.c_str());
    respond(request, 404, "Not Found", "not found", "text/plain");
    return;
  }
  // The type is chosen from both the key and the body, and the body is then moved into the
  // response.
  const auto type = content_type_for(key, *body);
  respond(request, 200, "OK", std::move(*body), type);
}

std::string Shell::Impl::park(std::string text) {
  // The key is a fresh 32-digit hex string; if it were already present, emplace would keep the
  // older entry.
  std::string key = random_key();
  parked.emplace(key, Parked{std::move(text), nullptr, "application/gzip"});
  return key;
}

// Returns one key per attachment, in the attachments' order; no attachments give no keys.
std::vector<std::string> Shell::Impl::park_attachments(Attachments bytes) {
  std::vector<std::string> keys;
  for (auto& b : bytes) {
    std::string key = random_key();
    parked.emplace(key, Parked{{}, std::move(b), "application/octet-stream"});
    keys.push_back(std::move(key));
  }
  return keys;
}

// Each payload is handed out once, and only to the program's own page; the development page is
// of another origin than app://localhost and gets it through CORS.
void Shell::Impl::serve_parked(WebKitURISchemeRequest* request, const std::string& key) {
  // A request refused here leaves its entry in place, so a later valid fetch can still get it.
  auto found = parked.find(key);
  const auto origin = shown_origin();
  if (found == parked.end() || !origin || webkit_uri_scheme_request_get_web_view(request) != web_view ||
      g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "GET") != 0) {
    respond(request, 404, "Not Found", "not found", "text/plain");
    return;
  }
  // The entry is moved out and erased before the reply, so a second fetch of the same key gets
  // 404.
  Parked body = std::move(found->second);
  parked.erase(found);
  // A non-null bytes field marks an attachment; otherwise the gzipped text is served.
  GBytes* bytes = body.bytes ? bytes_of(std::move(body.bytes)) : bytes_of(std::move(body.text));
  respond(request, 200, "OK", bytes, body.content_type, *origin);
  timing_mark("parked-served");
}

}  // namespace zarvel::shell
