/*
 * Checks the argument reader's texts and its handling of missing, null and mistyped keys. Each
 * case pairs a JSON value or payload with the exact text or result expected. Every argument error
 * carries the prefix naming the argument and the command.
 */
#include <gtest/gtest.h>

#include "zarvel/commands/args.hpp"

namespace zarvel::app {
namespace {

using nlohmann::json;

TEST(Args, DescribesValuesAsTheJsonReaderDoes) {
  const std::pair<json, const char*> cases[] = {
      {json(nullptr), "null"},
      {json(true), "boolean `true`"},
      {json(5), "integer `5`"},
      {json(-3), "integer `-3`"},
      {json(1.5), "floating point `1.5`"},
      {json("x"), "string \"x\""},
      {json("a\"b\\c\nd\te\x01"), "string \"a\\\"b\\\\c\\nd\\te\\u{1}\""},
      {json("glyph ä"), "string \"glyph ä\""},
      {json::array({1}), "sequence"},
      {json::object({{"a", 1}}), "map"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(describe_json_value(value), text) << value.dump();
}

// A missing key and a null both read as absent, while any other non-string value is an error.
TEST(Args, OptionalTextMissingOrNullIsAbsent) {
  const shell::Payload empty = json::object();
  const shell::Payload null_name = json{{"familyname", nullptr}};
  const shell::Payload given = json{{"familyname", "Sans"}};
  const shell::Payload wrong = json{{"familyname", 1}};
  EXPECT_EQ(ArgReader("save_ufo_as", empty).optional_string("familyname").value(), std::nullopt);
  EXPECT_EQ(ArgReader("save_ufo_as", null_name).optional_string("familyname").value(), std::nullopt);
  EXPECT_EQ(ArgReader("save_ufo_as", given).optional_string("familyname").value(), "Sans");
  EXPECT_EQ(ArgReader("save_ufo_as", wrong).optional_string("familyname").error(),
            "invalid args `familyname` for command `save_ufo_as`: invalid type: integer `1`, expected a string");
}

TEST(Args, OptionalCountMissingOrNullIsAbsentAndOnlyWholeNonNegativeNumbersCount) {
  // The largest uint64 value is accepted. The out-of-range -1 is an "invalid value", while a
  // fraction and a numeric string are each an "invalid type".
  const std::pair<json, Result<std::optional<std::uint64_t>, std::string>> cases[] = {
      {json::object(), std::optional<std::uint64_t>()},
      {json{{"load", nullptr}}, std::optional<std::uint64_t>()},
      {json{{"load", 0}}, std::optional<std::uint64_t>(0)},
      {json::parse(R"({"load":18446744073709551615})"), std::optional<std::uint64_t>(18446744073709551615u)},
      {json{{"load", -1}}, Err(std::string("invalid value: integer `-1`, expected u64"))},
      {json{{"load", 1.5}}, Err(std::string("invalid type: floating point `1.5`, expected u64"))},
      {json{{"load", "1"}}, Err(std::string("invalid type: string \"1\", expected u64"))},
  };
  for (const auto& [payload, expected] : cases) {
    const shell::Payload given = payload;
    const auto read = ArgReader("update_fea_content", given).optional_count("load");
    // Success is compared first, so the value or the error is read only from a result of the
    // matching kind.
    ASSERT_EQ(read.ok(), expected.ok()) << payload.dump();
    if (read) {
      EXPECT_EQ(*read, *expected) << payload.dump();
    } else {
      EXPECT_EQ(read.error(), "invalid args `load` for command `update_fea_content`: " + expected.error());
    }
  }
}

TEST(Args, AnyValueAcceptsNullButNotAMissingKey) {
  const shell::Payload null_tree = json{{"featureTree", nullptr}};
  EXPECT_TRUE(ArgReader("compileandpreview", null_tree).required_value("featureTree").value().is_null());
  // A bytes payload has no keys, so even a key that accepts any value fails, with the
  // bytes-payload text.
  const shell::Payload bytes = std::vector<std::uint8_t>{};
  EXPECT_EQ(ArgReader("compileandpreview", bytes).required_value("featureTree").error(),
            "invalid args `featureTree` for command `compileandpreview`: command compileandpreview expected a value "
            "for key featureTree but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace zarvel::app
