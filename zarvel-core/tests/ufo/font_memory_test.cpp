// A large font's glyphs live in memory the font holds; they must stay intact however the font or
// its parts are moved, copied and assigned, while later loads reuse the memory that was given back.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_support.hpp"
#include "zarvel/ufo/load_ufo.hpp"
#include "zarvel/ufo/save_ufo.hpp"

namespace zarvel::ufo {
namespace {

using namespace testing;

// Enough glyphs for the reader to use the font's own memory; long names (past the small-string
// buffer) and coordinates that differ by `tag`, so that memory written over shows.
Font font_with(int tag, int glyphs = 400) {
  Font font;
  Layer& layer = font.layers.emplace_back();
  layer.name = "public.default";
  layer.directory = "glyphs";
  for (int g = 0; g < glyphs; ++g) {
    Glyph glyph;
    glyph.name = "glyph-with-a-long-name-" + std::to_string(tag) + "-" + std::to_string(g);
    glyph.width = tag * 1000 + g;
    glyph.unicodes = {static_cast<std::uint32_t>(0x4E00 + g)};
    Contour contour;
    for (int p = 0; p < 12; ++p) {
      Point point;
      point.x = tag + p;
      point.y = g + p;
      point.type = p % 3 == 0 ? PointType::Curve : PointType::OffCurve;
      if (p == 0) point.name = "a-point-name-longer-than-fifteen-" + std::to_string(tag);
      contour.points.push_back(std::move(point));
    }
    glyph.outline.emplace_back(std::move(contour));
    Anchor& anchor = glyph.anchors.emplace_back();
    anchor.x = 1.0 * tag;
    anchor.y = 2.0;
    anchor.name = "an-anchor-name-" + std::to_string(tag);
    layer.glyphs.emplace(glyph.name, std::move(glyph));
  }
  return font;
}

class FontMemoryTest : public ::testing::Test {
 protected:
  Font load(int tag) {
    const auto folder = dir_ / ("Font" + std::to_string(tag) + ".ufo");
    if (!fs::exists(folder)) {
      SaveOptions scratch;
      scratch.flush_to_disk = false;
      EXPECT_TRUE(save_ufo(font_with(tag), folder, scratch));
    }
    auto font = load_ufo(folder);
    EXPECT_TRUE(font) << font.error().display();
    return font ? std::move(font).value() : Font{};
  }

  // Loads other fonts and keeps them while loading more, so that every piece of memory given
  // back is taken again and written over.
  void churn() {
    std::vector<Font> kept;
    for (int i = 0; i < 6; ++i) kept.push_back(load(100 + i % 3));
  }

  TempDir dir_;
};

TEST_F(FontMemoryTest, GlyphsOutliveTheirFontWhereverTheyWent) {
  const Font reference = load(1);
  const Layer& reference_layer = reference.layers[reference.default_layer];
  const Glyph& reference_glyph = reference_layer.glyphs.begin()->second;

  // A layer and a glyph copied out of fonts that are then dropped.
  Layer copied_layer;
  Glyph copied_glyph;
  {
    const Font source = load(1);
    copied_layer = source.layers[source.default_layer];
    copied_glyph = source.layers[source.default_layer].glyphs.begin()->second;
  }
  // A font moved into a new one, moved over a loaded one, and copied over a loaded one.
  Font moved_into = load(2);
  Font move_assigned = load(3);
  Font copy_assigned = load(4);
  {
    Font source = load(1);
    const Font moved = std::move(source);
    moved_into = Font{};
    moved_into = moved;
    move_assigned = load(1);
  }
  {
    const Font source = load(1);
    copy_assigned = source;
  }
  churn();

  EXPECT_EQ(copied_layer, reference_layer);
  EXPECT_EQ(copied_glyph, reference_glyph);
  for (const Font* font : {&moved_into, &move_assigned, &copy_assigned}) {
    EXPECT_EQ(*font, reference);
  }
  EXPECT_EQ(reference, font_with(1)) << "the kept font itself is untouched by the churn";
}

TEST_F(FontMemoryTest, LoadsOnManyThreadsAtOnceEachGetTheirOwn) {
  constexpr int kThreads = 4;
  for (int i = 0; i < kThreads; ++i) load(10 + i);  // written before the threads start
  std::vector<Font> fonts(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) fonts[static_cast<std::size_t>(i)] = load(10 + i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  churn();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(fonts[static_cast<std::size_t>(i)], font_with(10 + i)) << i;
}

}  // namespace
}  // namespace zarvel::ufo
