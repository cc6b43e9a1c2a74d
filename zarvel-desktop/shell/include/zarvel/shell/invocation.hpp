#pragma once
// A page's call of an application command, as the shell hands it over.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "zarvel/shell/byte_attachments.hpp"

namespace zarvel::shell {

// Raw bytes instead of a JSON object of named arguments.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// How deep the bridge reads containers in a request, the request object itself counting as the
// first level; a page never nests its arguments anywhere near this.
inline constexpr int kMaxPayloadDepth = 128;

// Stands in a payload for an argument (or the whole payload) nested deeper than that; reading it
// is an argument error with the reason kTooDeep.
inline constexpr const char* kTooDeep = "recursion limit exceeded";
inline nlohmann::json too_deep_marker() { return nlohmann::json(nlohmann::json::value_t::discarded); }
inline bool is_too_deep(const nlohmann::json& value) { return value.is_discarded(); }

// The error of an argument that cannot be read: "invalid args `{key}` for command `{command}`: {why}".
inline std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view why) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(why);
  return text;
}

// Settles the page's pending request: ok fulfils it with `json` (a JSON text), otherwise it is
// rejected with `json` as the error value. Any thread; call once.
using Responder = std::function<void(bool ok, std::string json)>;

// Fulfils the page's pending request with `json` and the raw bytes its markers name (see
// byte_attachments.hpp). Any thread; call once, in place of Responder.
using BytesResponder = std::function<void(std::string json, Attachments bytes)>;

// Without respond_with_bytes, an answer's bytes are left out and only their markers go.
struct Invocation {
  std::string command;
  Payload payload;
  Responder respond;
  BytesResponder respond_with_bytes = {};
  // The form the caller asked the answer in (the page's invoke option `answer`), for a command
  // that can answer more compactly to a page that already holds part of the answer; empty for
  // the command's own JSON value. Commands with one form ignore it.
  std::string answer_form = {};
};

}  // namespace zarvel::shell
