#pragma once
// A page's call of an application command, as the shell hands it over.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "zarvel/shell/byte_attachments.hpp"

namespace zarvel::shell {

// Raw bytes instead of a JSON object of named arguments.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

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
