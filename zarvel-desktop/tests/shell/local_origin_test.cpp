/*
 * Checks local_origin_of, which maps a URL to the entry of an origin list that it belongs to, or
 * to nothing. The cases pin exact scheme, host and port matching. A path, query or fragment may
 * follow the origin. A longer port, a missing port, user info, a longer host, another scheme, or
 * the origin text appearing later in the URL must not match.
 */
#include <gtest/gtest.h>

#include "zarvel/shell/local_origin.hpp"

namespace zarvel::shell {
namespace {

TEST(LocalOrigin, MatchesOnlyTheExactSchemeHostAndPort) {
  const std::vector<std::string> origins{"app://localhost", "http://localhost:3000"};
  struct Case {
    const char* url;
    const char* origin;  // nullptr: none of ours
  };
  const Case cases[] = {
      {"app://localhost/", "app://localhost"},
      {"app://localhost/index.html?x=1#top", "app://localhost"},
      {"app://localhost", "app://localhost"},
      {"app://localhost?x", "app://localhost"},
      {"http://localhost:3000/src/main.tsx", "http://localhost:3000"},
      {"http://localhost:3000#h", "http://localhost:3000"},
      {"http://localhost:30001/", nullptr},      // another port that begins alike
      {"http://localhost/", nullptr},            // no port is another origin
      {"http://localhost:3000.evil.test/", nullptr},
      {"app://localhost@evil.test/", nullptr},   // user info before another host
      {"app://localhost.evil.test/", nullptr},
      {"https://localhost:3000/", nullptr},
      {"data:text/html,<p>app://localhost/</p>", nullptr},
      {"about:blank", nullptr},
      {"file:///tmp/app://localhost/", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto got = local_origin_of(c.url, origins);
    // Cases without an origin must give no value at all, not some other origin.
    if (c.origin == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.url;
    } else {
      // value_or makes a missed match show as a readable mismatch instead of throwing.
      EXPECT_EQ(got.value_or("(none)"), c.origin) << c.url;
    }
  }
}

TEST(LocalOrigin, NoOriginsMeansNothingIsOurs) {
  EXPECT_FALSE(local_origin_of("app://localhost/", {}).has_value());
  // An empty entry in the list must not match either.
  EXPECT_FALSE(local_origin_of("app://localhost/", {""}).has_value());
}

}  // namespace
}  // namespace zarvel::shell
