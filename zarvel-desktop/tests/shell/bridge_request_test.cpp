/*
 * Tests read_bridge_request, which parses the JSON text that the page's bridge script sends into a
 * BridgeRequest. The text must be exactly one JSON object with a string cmd. Wrong-typed token,
 * answer or delivered_by_page fall back to empty text or false, and a missing args becomes an
 * empty object. A bytes member, when present, fills the payload instead of args. Nesting past
 * kMaxPayloadDepth outside args refuses the whole request, while inside args each too-deep value
 * is swapped for too_deep_marker() and its siblings are kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "zarvel/shell/bridge_request.hpp"

namespace zarvel::shell {
namespace {

using nlohmann::json;

// `inner` inside `levels` arrays: "[[...inner...]]".
std::string nested(int levels, const std::string& inner = "1") {
  // levels must not be negative, since it is cast to a size before building the brackets.
  return std::string(static_cast<std::size_t>(levels), '[') + inner + std::string(static_cast<std::size_t>(levels), ']');
}

// Fixes token and command so that each depth case varies only the args text.
std::string request_with_args(const std::string& args) {
  return R"({"token":"t","cmd":"update_fea_content","args":)" + args + "}";
}

// std::get throws when the payload holds bytes, so this is only called on requests read from args.
const json& args_of(const BridgeRequest& request) { return std::get<json>(request.payload); }

TEST(BridgeRequest, ReadsTheMembersTheBridgeScriptWrites) {
  auto request = read_bridge_request(
      R"({"token":"secret","cmd":"highlight_fea","args":{"content":"x"},"answer":"spans","delivered_by_page":true})");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->command, "highlight_fea");
  EXPECT_EQ(request->token, "secret");
  EXPECT_EQ(request->answer_form, "spans");
  EXPECT_TRUE(request->delivered_by_page);
  EXPECT_EQ(args_of(*request), json({{"content", "x"}}));

  // Every optional member here has the wrong type, yet the request is still read, with defaults in
  // their place.
  auto bare = read_bridge_request(R"({"cmd":"save_ufo","token":5,"answer":[],"delivered_by_page":"yes"})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->token, "");
  EXPECT_EQ(bare->answer_form, "");
  EXPECT_FALSE(bare->delivered_by_page);
  EXPECT_EQ(args_of(*bare), json::object());

  // The bytes text yields the payload {1, 2, 3}, and the args member beside it is not used.
  auto bytes = read_bridge_request(R"({"cmd":"update_fea_content","bytes":"AQID","args":{"content":"ignored"}})");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->payload), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(BridgeRequest, RefusesWhatIsNoRequest) {
  const std::string deep = nested(100000);
  const std::string cases[] = {
      "",
      "not json",
      R"(["cmd"])",
      R"({"args":{}})",
      R"({"cmd":5})",
      R"({"cmd":"save_ufo"} trailing)",
      R"({"cmd":"save_ufo","bytes":5})",
      // Too deep outside the arguments: nothing of the request can be trusted.
      R"({"cmd":"save_ufo","token":)" + deep + "}",
      R"({"cmd":"save_ufo","other":{"a":)" + deep + "}}",
      deep,
  };
  // Only the first 60 characters go into a failure message, since some inputs run to 200000
  // brackets.
  for (const auto& text : cases) {
    EXPECT_FALSE(read_bridge_request(text)) << text.substr(0, 60);
  }
}

TEST(BridgeRequest, ArgumentsNestedTooDeepAreReplacedByTheMarker) {
  // The request is level 1 and "args" level 2, so an argument's own containers may take the
  // levels from 3 on.
  const int deepest_kept = kMaxPayloadDepth - 2;
  struct Case {
    const char* name;
    std::string args;
    json expected;  // with the marker where a value is cut
  };
  // Builds the value nested(deepest_kept) should parse to: the number 1 wrapped in deepest_kept
  // arrays.
  json kept = 1;
  for (int i = 0; i < deepest_kept; ++i) kept = json::array({kept});
  const Case cases[] = {
      {"at the limit", R"({"content":)" + nested(deepest_kept) + "}", json{{"content", kept}}},
      {"one level over", R"({"content":)" + nested(deepest_kept + 1) + R"(,"other":"kept"})",
       json{{"content", too_deep_marker()}, {"other", "kept"}}},
      {"very deep, objects and arrays", R"({"a":{"b":)" + nested(100000, R"({"c":{}})") + R"(},"z":[1]})",
       json{{"a", too_deep_marker()}, {"z", {1}}}},
      {"two arguments", R"({"x":)" + nested(500) + R"(,"y":)" + nested(500) + "}",
       json{{"x", too_deep_marker()}, {"y", too_deep_marker()}}},
      {"arguments that are no object", nested(100000), too_deep_marker()},
  };
  for (const auto& c : cases) {
    auto request = read_bridge_request(request_with_args(c.args));
    ASSERT_TRUE(request) << c.name;
    const json& args = args_of(*request);
    // The last case expects the whole args to be the marker; this branch recognises it because the
    // marker reads as a discarded value, and checks it with is_too_deep instead of key by key.
    if (c.expected.is_discarded()) {
      EXPECT_TRUE(is_too_deep(args)) << c.name;
      continue;
    }
    ASSERT_TRUE(args.is_object()) << c.name;
    ASSERT_EQ(args.size(), c.expected.size()) << c.name;
    for (const auto& [key, value] : c.expected.items()) {
      ASSERT_TRUE(args.contains(key)) << c.name << ": " << key;
      // Cut values are matched with is_too_deep rather than compared for equality.
      if (is_too_deep(value)) {
        EXPECT_TRUE(is_too_deep(args[key])) << c.name << ": " << key;
      } else {
        EXPECT_EQ(args[key], value) << c.name << ": " << key;
      }
    }
  }
}

}  // namespace
}  // namespace zarvel::shell
