#pragma once
// A page's request as the bridge script writes it: {"token", "cmd", "args" or "bytes" (base64),
// "answer", "delivered_by_page"}, read on the event-loop thread.
#include <optional>
#include <string>
#include <string_view>

#include "zarvel/shell/invocation.hpp"

namespace zarvel::shell {

struct BridgeRequest {
  std::string command;
  std::string token;        // empty when missing or not a text
  Payload payload;          // the "args" value ({} when missing), or the decoded bytes
  std::string answer_form;  // "answer", empty when missing or not a text
  bool delivered_by_page = false;
};

// Nothing when the text is not a request: not a JSON object, no text "cmd", "bytes" that are not
// base64, or containers nested too deep outside "args". Containers nested deeper than
// kMaxPayloadDepth are never built (copying, printing or comparing such a value recurses once per
// level): an argument holding one is replaced by too_deep_marker(), and so is an "args" that is
// not an object.
std::optional<BridgeRequest> read_bridge_request(std::string_view text);

}  // namespace zarvel::shell
