#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarvel::compile {

// One feature that a compiled font registers, as the shaping preview lists it.
struct FeatureEntry {
  std::string tag;    // tag_text of the feature record's tag
  std::string table;  // "GSUB" or "GPOS"
};

// The four tag bytes; printable ASCII as is, any other byte as "{0xNN}".
std::string tag_text(const std::array<std::uint8_t, 4>& tag);

// Each (tag, table) pair of the GSUB and GPOS feature lists once, GSUB first, in record
// order. Bytes that are not a readable font, or unreadable tables, give fewer or no entries.
std::vector<FeatureEntry> collect_feature_entries(std::span<const std::uint8_t> font);

}  // namespace zarvel::compile
