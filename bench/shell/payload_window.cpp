// The shell alone with a blank page and three commands whose answers and events have a chosen
// size, so the bridge's transport can be timed without any application work in the figures.
//   payload_prepare {shape, size}  builds and keeps the JSON text (answers null)
//   payload_answer  {shape, size}  answers the kept text
//   payload_event   {shape, size}  sends it as the event "payload-event" (answers null)
// shape "highlight": [[colour, text], ...] pairs; shape "font": {"fontBytes": [byte, ...]};
// shape "text": one string, which shows the transport without the cost of building objects.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "zarvel/shell/shell.hpp"

const zarvel::shell::AssetTable& bench_payload_page();

namespace {

std::string highlight_json(std::size_t size) {
  static constexpr const char* kTokens[] = {"[\"#c678dd\",\"feature\"]", "[\"#abb2bf\",\" \"]",
                                            "[\"#e5c07b\",\"liga\"]",     "[\"#abb2bf\",\" {\\n    \"]",
                                            "[\"#61afef\",\"sub\"]",      "[\"#98c379\",\" f i \"]",
                                            "[\"#c678dd\",\"by\"]",       "[\"#98c379\",\" f_i;\\n\"]"};
  std::string out = "[";
  for (std::size_t i = 0; out.size() < size; ++i) {
    if (i > 0) out += ',';
    out += kTokens[i % std::size(kTokens)];
  }
  return out + "]";
}

std::string font_json(std::size_t size) {
  // Pseudo-random bytes: compiled fonts compress poorly, and the transport may compress.
  std::string out = "{\"features\":[],\"fontBytes\":[";
  std::uint32_t state = 12345;
  for (std::size_t i = 0; out.size() < size; ++i) {
    if (i > 0) out += ',';
    state = state * 1664525u + 1013904223u;
    out += std::to_string(state >> 24);
  }
  return out + "]}";
}

std::string text_json(std::size_t size) {
  std::string out = "\"";
  while (out.size() < size) out += "feature liga { sub f i by f_i; } liga; # caf\u00e9\\n";
  return out + "\"";
}

class Payloads {
 public:
  const std::string& get(const std::string& shape, std::size_t size) {
    std::lock_guard lock(mutex_);
    auto& text = kept_[shape + ":" + std::to_string(size)];
    if (text.empty()) text = shape == "font" ? font_json(size) : shape == "text" ? text_json(size) : highlight_json(size);
    return text;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> kept_;
};

zarvel::shell::GrantTable grants() {
  zarvel::shell::GrantTable table;
  for (const char* command : {"payload_prepare", "payload_answer", "payload_event", "plugin:event|listen",
                              "plugin:event|unlisten", "plugin:event|emit"}) {
    table.commands[command].push_back({true, {"main"}, {}, std::nullopt});
  }
  return table;
}

}  // namespace

int main() {
  setenv("GDK_BACKEND", "x11", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  const char* e2e = std::getenv("ZARVEL_E2E");
  const char* inspector = std::getenv("WEBKIT_INSPECTOR_SERVER");

  zarvel::shell::ShellSettings settings;
  settings.window.title = "ZARVEL - bridge payloads";
  settings.window.url = "app://localhost/index.html";
  settings.assets = &bench_payload_page();
  settings.grants = grants();
  settings.local_origins = {"app://localhost"};
  settings.product_name = "zarvel-bench";
  settings.automation = e2e != nullptr && std::strcmp(e2e, "1") == 0 && inspector != nullptr && inspector[0] != '\0';

  zarvel::shell::Shell shell(std::move(settings));
  Payloads payloads;
  shell.on_command([&](zarvel::shell::Invocation call) {
    const auto* args = std::get_if<nlohmann::json>(&call.payload);
    if (args == nullptr || !args->is_object()) return false;
    const std::string shape = args->value("shape", "highlight");
    const auto size = args->value("size", std::size_t{0});
    shell.pool().spawn([&, shape, size, call = std::move(call)] {
      const std::string& text = payloads.get(shape, size);
      if (call.command == "payload_answer") {
        call.respond(true, text);
        return;
      }
      if (call.command == "payload_event") shell.emit("payload-event", text);
      call.respond(true, "null");
    });
    return true;
  });
  return shell.run(nullptr);
}
