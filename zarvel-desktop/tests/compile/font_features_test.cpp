// Tag text and reading feature lists from bytes that are not a usable font.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zarvel/compile/font_features.hpp"

namespace {

using Tag = std::array<std::uint8_t, 4>;

// Printable ASCII, including space and '~', stays as it is. Bytes below 0x20, 0x7F, and bytes from
// 0x80 up become {0xHH} with two uppercase hex digits.
TEST(TagText, PrintableBytesStayOthersAreEscaped) {
  const std::vector<std::pair<Tag, std::string>> cases{
      {{'l', 'i', 'g', 'a'}, "liga"},
      {{'c', 'v', '0', '1'}, "cv01"},
      {{'s', 's', ' ', ' '}, "ss  "},
      {{'~', '!', 0x1F, 0x7F}, "~!{0x1F}{0x7F}"},
      {{0x00, 0x80, 0xAB, 0xFF}, "{0x00}{0x80}{0xAB}{0xFF}"},
  };
  for (const auto& [tag, text] : cases) EXPECT_EQ(zarvel::compile::tag_text(tag), text);
}

TEST(CollectFeatureEntries, BytesThatAreNotAFontGiveNoEntries) {
  std::vector<std::uint8_t> truncated_directory{0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x40,
                                                0x00, 0x02, 0x00, 0x10, 'G',  'S',  'U',  'B'};
  // Empty input, two bytes, 4096 bytes of 0xFF and a truncated directory must each give an empty
  // list.
  const std::vector<std::vector<std::uint8_t>> inputs{
      {}, {0x00, 0x01}, std::vector<std::uint8_t>(4096, 0xFF), truncated_directory};
  for (const auto& bytes : inputs) EXPECT_TRUE(zarvel::compile::collect_feature_entries(bytes).empty()) << bytes.size();
}

}  // namespace
