// The native protocol table against the page's declaration of it (zarvel-wasm/src/protocol.ts).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "zarvel/commands/protocol.hpp"

namespace zarvel::app::testing {
namespace {

// Reads the whole file at the path compiled in as PAGE_PROTOCOL_TS. A missing file yields an empty
// string, which the first test reports together with the path.
std::string page_protocol() {
  std::ifstream in(PAGE_PROTOCOL_TS);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of `export const NAME = { ... }` in the page's file.
std::string page_block(const std::string& text, const std::string& name) {
  // The header must be followed directly by a line end. The block stops at the first line that
  // begins with a closing brace.
  const std::string opening = "export const " + name + " = {\n";
  const auto start = text.find(opening);
  // An absent declaration gives an empty block, so its set is empty and the equality check against
  // the native names fails.
  if (start == std::string::npos) return {};
  const auto end = text.find("\n}", start);
  return text.substr(start + opening.size(), end - start - opening.size());
}

// Collects capture group 1 of every match; a name matched twice appears once in the set.
std::set<std::string> matches(const std::string& block, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(block.begin(), block.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
  return found;
}

TEST(Protocol, PageDeclaresExactlyTheCommandsItMayCallTheEventsAndTheRequests) {
  const std::string text = page_protocol();
  ASSERT_FALSE(text.empty()) << PAGE_PROTOCOL_TS;
  // The pattern anchors on lines indented by exactly two spaces, so members nested deeper inside
  // an entry are not counted.
  const auto page_commands = matches(page_block(text, "PAGE_COMMANDS"), std::regex(R"(^  ([a-z_]+): command<)", std::regex::multiline));
  const auto page_events = matches(page_block(text, "EVENTS"), std::regex(R"re(^  [a-z_]+: "([^"]+)",)re", std::regex::multiline));

  std::set<std::string> native_commands;
  for (const auto& command : protocol_commands()) {
    if (command.caller == Caller::Page) native_commands.insert(std::string(command.name));
  }
  const std::set<std::string> native_events(events::kAll.begin(), events::kAll.end());

  EXPECT_EQ(page_commands, native_commands);
  EXPECT_EQ(page_events, native_events);

  const auto page_requests = matches(page_block(text, "PAGE_REQUESTS"), std::regex(R"re(^  [a-z_]+: "([^"]+)",)re", std::regex::multiline));
  EXPECT_EQ(page_requests, std::set<std::string>(requests::kAll.begin(), requests::kAll.end()));
}

TEST(Protocol, EveryNameFindsItsOwnRow) {
  for (const auto& command : protocol_commands()) {
    EXPECT_EQ(find_command(command.name), &command) << command.name;
    EXPECT_NE(command.run, nullptr) << command.name;
  }
  // The trailing space must make the lookup fail: names are matched exactly.
  EXPECT_EQ(find_command("save_ufo "), nullptr);
}

}  // namespace
}  // namespace zarvel::app::testing
