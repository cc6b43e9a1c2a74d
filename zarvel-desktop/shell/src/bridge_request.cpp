#include "zarvel/shell/bridge_request.hpp"

#include <glib.h>

#include <optional>
#include <set>
#include <utility>

namespace zarvel::shell {
namespace {

using nlohmann::json;

// Where the parse left out containers nested too deep.
struct Cuts {
  std::string request_key;                // member of the request being read
  std::optional<std::string> args_key;    // member of "args" being read
  std::set<std::string> args_members;     // members of "args" with a container left out
  bool whole_args = false;                // one left out of an "args" that is no object
  bool elsewhere = false;                 // one left out of another member of the request

  // The parse's callback: false leaves the value out.
  bool keep(int depth, json::parse_event_t event, const json& parsed) {
    if (event == json::parse_event_t::key) {
      if (depth == 1) {
        request_key = parsed.get<std::string>();
        args_key.reset();
      } else if (depth == 2) {
        args_key = parsed.get<std::string>();
      }
      return true;
    }
    const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (!opens || depth < kMaxPayloadDepth) return true;
    if (request_key != "args") {
      elsewhere = true;
    } else if (!args_key) {
      whole_args = true;
    } else {
      args_members.insert(*args_key);
    }
    return false;
  }
};

std::optional<std::vector<std::uint8_t>> decode_base64(const std::string& text) {
  gsize size = 0;
  guchar* data = g_base64_decode(text.c_str(), &size);
  if (data == nullptr) return std::nullopt;
  std::vector<std::uint8_t> out(data, data + size);
  g_free(data);
  return out;
}

// The member's text, moved out; empty when it is missing or not a text.
std::string take_text(json& request, const char* key) {
  auto it = request.find(key);
  return it != request.end() && it->is_string() ? std::move(it->get_ref<std::string&>()) : std::string();
}

}  // namespace

std::optional<BridgeRequest> read_bridge_request(std::string_view text) {
  Cuts cuts;
  json request = json::parse(
      text.begin(), text.end(),
      [&cuts](int depth, json::parse_event_t event, json& parsed) { return cuts.keep(depth, event, parsed); },
      false);
  if (request.is_discarded() || !request.is_object() || cuts.elsewhere) return std::nullopt;
  auto command = request.find("cmd");
  if (command == request.end() || !command->is_string()) return std::nullopt;

  BridgeRequest out;
  out.command = take_text(request, "cmd");
  out.token = take_text(request, "token");
  out.answer_form = take_text(request, "answer");
  auto delivered = request.find("delivered_by_page");
  out.delivered_by_page = delivered != request.end() && delivered->is_boolean() && delivered->get<bool>();
  if (auto bytes = request.find("bytes"); bytes != request.end()) {
    auto decoded = bytes->is_string() ? decode_base64(bytes->get_ref<const std::string&>()) : std::nullopt;
    if (!decoded) return std::nullopt;
    out.payload = std::move(*decoded);
    return out;
  }
  json args = json::object();
  if (auto found = request.find("args"); found != request.end()) args = std::move(*found);
  if (cuts.whole_args || !cuts.args_members.empty()) {
    if (cuts.whole_args || !args.is_object()) {
      args = too_deep_marker();
    } else {
      for (const auto& key : cuts.args_members) args[key] = too_deep_marker();
    }
  }
  out.payload = std::move(args);
  return out;
}

}  // namespace zarvel::shell
