/*
 * Checks that random_key returns 32 lowercase hex digits, which is 128 bits, and that 1000 keys in
 * a row hold no repeat.
 */
#include <gtest/gtest.h>

#include <set>

#include "zarvel/shell/random_key.hpp"

namespace zarvel::shell {
namespace {

TEST(RandomKey, HexDigitsOf128BitsAndNeverTheSameTwice) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string key = random_key();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    EXPECT_TRUE(seen.insert(key).second) << key;
  }
}

}  // namespace
}  // namespace zarvel::shell
