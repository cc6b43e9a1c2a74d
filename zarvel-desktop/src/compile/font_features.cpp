/*
 * Lists the feature tags that a compiled font's GSUB and GPOS tables register, read through
 * HarfBuzz. Each tag is turned into printable text and paired with its table name, with duplicates
 * removed.
 */
#include "zarvel/compile/font_features.hpp"

#include <hb-ot.h>
#include <hb.h>

#include <climits>
#include <memory>
#include <set>
#include <utility>

namespace zarvel::compile {
namespace {

using Blob = std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)>;
using Face = std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)>;

// Splits the packed tag into its four bytes, with the first character taken from the top byte.
std::array<std::uint8_t, 4> tag_bytes(hb_tag_t tag) {
  return {static_cast<std::uint8_t>(tag >> 24), static_cast<std::uint8_t>(tag >> 16),
          static_cast<std::uint8_t>(tag >> 8), static_cast<std::uint8_t>(tag)};
}

std::vector<hb_tag_t> feature_tags(hb_face_t* face, hb_tag_t table) {
  // Reads tags in pages, starting with room for 64. When HarfBuzz reports a larger total, the
  // buffer grows to that total and the next call fetches from where the last one stopped.
  std::vector<hb_tag_t> tags(64);
  unsigned total = 0;
  unsigned start = 0;
  do {
    unsigned count = static_cast<unsigned>(tags.size()) - start;
    total = hb_ot_layout_table_get_feature_tags(face, table, start, &count, tags.data() + start);
    start += count;
    if (start < total) tags.resize(total);
  } while (start < total);
  // Shrinks the buffer to the tags actually written, e.g. to 3 when the table has 3 features.
  tags.resize(start);
  return tags;
}

}  // namespace

std::string tag_text(const std::array<std::uint8_t, 4>& tag) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : tag) {
    // Any other byte becomes hex text; 0x1F, for example, becomes "{0x1F}".
    if (b >= 0x20 && b <= 0x7E) {
      text.push_back(static_cast<char>(b));
    } else {
      text += "{0x";
      text.push_back(kHex[b >> 4]);
      text.push_back(kHex[b & 0x0F]);
      text.push_back('}');
    }
  }
  return text;
}

std::vector<FeatureEntry> collect_feature_entries(std::span<const std::uint8_t> font) {
  std::vector<FeatureEntry> entries;
  // Empty input gives no entries, as does a size beyond the unsigned range that hb_blob_create
  // takes.
  if (font.empty() || font.size() > UINT_MAX) return entries;
  // HarfBuzz checks the table directory and each table before reading it; a font it cannot
  // sanitize reads as having no tables.
  Blob blob(hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr),
            &hb_blob_destroy);
  Face face(hb_face_create(blob.get(), 0), &hb_face_destroy);
  std::set<std::pair<std::string, std::string>> seen;
  for (auto [table, name] : {std::pair{HB_OT_TAG_GSUB, "GSUB"}, std::pair{HB_OT_TAG_GPOS, "GPOS"}}) {
    for (hb_tag_t tag : feature_tags(face.get(), table)) {
      FeatureEntry entry{tag_text(tag_bytes(tag)), name};
      // One table may list the same tag in several feature records; it is kept once per table.
      if (seen.insert({entry.tag, entry.table}).second) entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace zarvel::compile
