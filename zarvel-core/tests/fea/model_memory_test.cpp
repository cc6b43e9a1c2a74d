// A parsed file's values live in memory the file holds; they must stay intact however the file or
// its parts are moved, copied and assigned, while later parses reuse the memory that was given back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zarvel/fea/parse_fea.hpp"

namespace zarvel::fea {
namespace {

// A file with long texts (past the small-string buffer) so that stale memory shows as wrong text.
std::string feature_text(const std::string& glyph, int statements) {
  std::string text = "languagesystem DFLT dflt;\nfeature liga {\n";
  for (int i = 0; i < statements; ++i) {
    text += "  sub " + glyph + std::to_string(i) + " by [" + glyph + "_alternate_a " + glyph + "_alternate_b];\n";
  }
  return text + "} liga;\n";
}

FeaFile parse(const std::string& text) {
  auto parsed = parse_fea(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error().display();
  return parsed.ok() ? std::move(parsed).value() : FeaFile{};
}

// Parses smaller files and keeps them while parsing more, so that every piece of memory given back
// is taken again and written over.
void churn() {
  std::vector<FeaFile> kept;
  for (int i = 0; i < 24; ++i) kept.push_back(parse(feature_text("x", 2000)));
}

void expect_first_statement(const FeaFile& file, const std::string& glyph) {
  ASSERT_EQ(file.features.size(), 1u);
  ASSERT_FALSE(file.features[0].statements.empty());
  const auto* sub = file.features[0].statements[0].get_if<SimpleSubstitution>();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->input, (List<Text>{glyph + "0"}));
  EXPECT_EQ(sub->replacement, (List<Text>{"[" + glyph + "_alternate_a " + glyph + "_alternate_b]"}));
}

TEST(ModelMemory, ValuesOutliveTheirFileWhereverTheyWent) {
  const FeaFile reference = parse(feature_text("glyph", 3000));

  // A statement copied out of a file that is then dropped.
  std::optional<Statement> copied;
  {
    const FeaFile file = parse(feature_text("glyph", 3000));
    copied = file.features[0].statements[0];
  }
  // A file moved into a new one, and one moved and one copied over existing parsed files.
  FeaFile moved_into = parse(feature_text("glyph", 3000));
  FeaFile move_assigned = parse(feature_text("before", 3000));
  FeaFile copy_assigned = parse(feature_text("before", 3000));
  {
    FeaFile source = parse(feature_text("glyph", 3000));
    const FeaFile moved = std::move(moved_into);
    moved_into = FeaFile{};
    moved_into = moved;
    move_assigned = std::move(source);
  }
  {
    const FeaFile source = parse(feature_text("glyph", 3000));
    copy_assigned = source;
  }
  churn();

  EXPECT_EQ(*copied, reference.features[0].statements[0]);
  for (const FeaFile* file : {&moved_into, &move_assigned, &copy_assigned}) {
    expect_first_statement(*file, "glyph");
    EXPECT_EQ(*file, reference);
  }
}

// The larger statement forms sit apart from the statement; copying one copies what it holds, and
// copies assigned over each other stay independent.
TEST(ModelMemory, StatementsHeldApartCopyWhatTheyHold) {
  const std::vector<std::string> statements = {
      "sub glyph_before_long_name glyph_marked_long_name' lookup L glyph_after_long_name;",
      "sub glyph_before_long_name glyph_marked_long_name' by glyph_replacement_long;",
      "pos glyph_before_long_name glyph_marked_long_name' <1 2 3 4> glyph_after_long_name;",
      "ignore sub glyph_before_long_name glyph_marked_long_name' glyph_after_long_name;",
      "markClass [glyph_first_long_mark glyph_second_long_mark] <anchor 1 2> @MARK_CLASS_NAME;",
  };
  for (const std::string& statement : statements) {
    const std::string text = "lookup L { " + statement + " } L;\n" + feature_text("glyph", 3000);
    const FeaFile reference = parse(text);
    ASSERT_EQ(reference.lookups.size(), 1u) << statement;
    std::optional<Statement> copied;
    std::optional<Statement> assigned = Statement(Script{"latn"});
    {
      const FeaFile file = parse(text);
      copied = file.lookups[0].statements.at(0);
      *assigned = *copied;
      *copied = file.lookups[0].statements.at(0);
    }
    churn();
    EXPECT_EQ(*copied, reference.lookups[0].statements[0]) << statement;
    EXPECT_EQ(*assigned, reference.lookups[0].statements[0]) << statement;
    EXPECT_EQ(copied->kind(), reference.lookups[0].statements[0].kind()) << statement;
  }
}

TEST(ModelMemory, ParsesOnManyThreadsAtOnceEachGetTheirOwn) {
  constexpr int kThreads = 6;
  std::vector<std::string> glyphs;
  for (int i = 0; i < kThreads; ++i) glyphs.push_back("thread" + std::to_string(i));
  std::vector<FeaFile> files(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 4; ++round) files[static_cast<std::size_t>(i)] = parse(feature_text(glyphs[static_cast<std::size_t>(i)], 2000));
    });
  }
  for (std::thread& thread : threads) thread.join();
  churn();
  for (int i = 0; i < kThreads; ++i) {
    expect_first_statement(files[static_cast<std::size_t>(i)], glyphs[static_cast<std::size_t>(i)]);
    EXPECT_EQ(files[static_cast<std::size_t>(i)], parse(feature_text(glyphs[static_cast<std::size_t>(i)], 2000)));
  }
}

// A text keeps up to 15 characters in place and a longer one apart; either way it must read back
// exactly, end in a zero, and survive copies, moves, assignment over either kind, and appending
// across the boundary. The size of a long one takes up to three of its bytes here; on a 32-bit
// target (the page's wasm32, the i386 test build) every one of them must still read back.
TEST(ModelText, HoldsEveryLengthThroughCopyMoveAndAppend) {
  for (const std::size_t length : {0U, 1U, 14U, 15U, 16U, 17U, 31U, 32U, 33U, 40U, 64U, 200U, 300U, 70000U}) {
    std::string value;
    for (std::size_t i = 0; i < length; ++i) value += static_cast<char>('a' + i % 26);
    SCOPED_TRACE("length " + std::to_string(length));

    const Text text(value);
    EXPECT_EQ(text.size(), length);
    EXPECT_EQ(std::string_view(text), value);
    EXPECT_EQ(text.c_str()[length], '\0');
    EXPECT_EQ(std::string(text), value);
    EXPECT_TRUE(text == value && text == value.c_str() && text == Text(value));
    EXPECT_FALSE(text == value + "x");

    Text copy = text;
    Text moved = std::move(copy);
    EXPECT_EQ(moved, value);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text reads as empty
    for (const std::string& before : {std::string("short"), std::string(50, 'z')}) {
      Text assigned(before);
      assigned = text;
      EXPECT_EQ(assigned, value);
      Text move_assigned(before);
      move_assigned = Text(value);
      EXPECT_EQ(move_assigned, value);
    }
    Text self = text;
    const Text& alias = self;
    self = alias;
    EXPECT_EQ(self, value);

    Text grown = text;
    grown += 'x';
    grown += std::string_view("yz");
    grown += Text("0123456789abcdef");
    EXPECT_EQ(grown, value + "xyz0123456789abcdef");
    EXPECT_EQ(grown.c_str()[grown.size()], '\0');
  }
}

}  // namespace
}  // namespace zarvel::fea
