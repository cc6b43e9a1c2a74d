/*
 * Tests check_grant against a hand-built GrantTable. A call is admitted when some CommandGrant for
 * the command matches: a local origin, a window in its list, a view in its list when one is given,
 * and, when the grant names a scope, an allowed value in the scoped argument. A refusal is text
 * that names the command, and no value means admitted.
 */
#include <gtest/gtest.h>

#include "zarvel/shell/grants.hpp"

namespace zarvel::shell {
namespace {

using nlohmann::json;

GrantTable sample_table() {
  GrantTable t;
  t.commands["save_ufo"] = {CommandGrant{true, {"main"}, {}, std::nullopt}};
  t.commands["only_in_view"] = {CommandGrant{true, {"main"}, {"inner"}, std::nullopt}};
  // The 0 picks t.scopes[0], which only admits an event argument of font-loaded; a missing event
  // argument is refused.
  t.commands["scoped_listen"] = {CommandGrant{true, {"main"}, {}, 0}};
  // Two grants for one command: it is enough that one matches, so the unscoped grant admits events
  // the scoped one would refuse.
  t.commands["listen"] = {CommandGrant{true, {"main"}, {}, std::nullopt}, CommandGrant{true, {"main"}, {}, 0}};
  t.scopes[0] = GrantScope{"event", {"font-loaded"}};
  return t;
}

TEST(Grants, AdmitsOnlyMatchingOriginWindowViewAndScope) {
  const GrantTable table = sample_table();
  const CallOrigin ours{true, "main", "main"};
  struct Case {
    const char* command;
    CallOrigin origin;
    json args;
    bool admitted;
  };
  const Case cases[] = {
      {"save_ufo", ours, json::object(), true},
      {"save_ufo", CallOrigin{false, "main", "main"}, json::object(), false},  // remote page
      {"save_ufo", CallOrigin{true, "other", "other"}, json::object(), false},
      {"save_and_reload", ours, json::object(), false},                        // no grant at all
      {"only_in_view", ours, json::object(), false},
      {"only_in_view", CallOrigin{true, "main", "inner"}, json::object(), true},
      {"scoped_listen", ours, json{{"event", "font-loaded"}}, true},
      {"scoped_listen", ours, json{{"event", "other-event"}}, false},
      {"scoped_listen", ours, json::object(), false},
      {"listen", ours, json{{"event", "other-event"}}, true},  // the unscoped grant admits any event
  };
  for (const auto& c : cases) {
    auto refusal = check_grant(table, c.command, c.origin, c.args);
    EXPECT_EQ(!refusal.has_value(), c.admitted) << c.command << " " << c.args.dump();
    if (refusal) {
      EXPECT_NE(refusal->find(c.command), std::string::npos) << *refusal;
    }
  }
}

}  // namespace
}  // namespace zarvel::shell
