// The JSON answer built in stretches of lines side by side must equal the one built line by line,
// also when a stretch starts inside a string or value record left open before it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "zarvel/highlight/built_in_syntaxes.hpp"
#include "zarvel/highlight/highlight_json.hpp"
#include "zarvel/highlight/highlight_text.hpp"

namespace {

using namespace zarvel::highlight;

// Both lookups are dereferenced without checks, so the built-in set must contain the "fea"
// extension and this theme.
const Syntax& fea() { return *highlight_syntaxes().syntaxes.find_by_extension("fea"); }
const Theme& theme() { return *highlight_syntaxes().themes.find("base16-ocean.dark"); }

// The reference answer: highlight_lines hands over one line at a time, commas go between lines,
// and every line must have at least one token.
std::string line_by_line(const std::string& text) {
  std::string json = "[";
  auto done = highlight_lines(text, fea(), theme(), [&](std::size_t line, std::span<const Token> tokens) {
    if (line > 0) json += ",";
    append_json_line(json, text, tokens, theme());
    EXPECT_FALSE(tokens.empty());
  });
  EXPECT_TRUE(done.ok());
  return json + "]";
}

TEST(HighlightJson, StretchesGiveTheLineByLineAnswer) {
  // Line 4 opens a string that runs over the next stretch boundaries; line 9 opens a value record.
  const std::string text =
      "feature kern {\n  pos A V -80;\n# note\nname \"open\nstill\nstring\nto here\" x;\npos a <1\n2\n3> b;\n"
      "sub a by b;\n} kern;";
  // The text has 12 lines, so these counts run from one stretch, through one line per stretch, to
  // more stretches than lines.
  for (std::size_t stretches : {1U, 2U, 3U, 5U, 12U, 40U}) {
    // The fourth argument asks for the first 3 lines to be returned separately in first_lines,
    // next to the full JSON.
    auto answer = highlight_json(text, fea(), theme(), 3, stretches);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->json, line_by_line(text)) << stretches << " stretches";
    ASSERT_EQ(answer->first_lines.size(), 3U);
    EXPECT_EQ(answer->first_lines[2].size(), 2U);  // "#", " note\n"
  }
}

TEST(HighlightJson, CallsSideBySideShareTheWorkers) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "pos a" + std::to_string(i) + " <1 2\n3 4> \"s\n\" b; # c\n";
  const std::string expected = line_by_line(text);
  std::vector<std::string> answers(4);
  {
    // The jthreads join when the block ends, so every caller has finished before the answers are
    // compared.
    std::vector<std::jthread> callers;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      callers.emplace_back([&, i] {
        // Zero first lines and seven stretches; four callers run five rounds each against the same
        // text.
        for (int round = 0; round < 5; ++round) answers[i] = highlight_json(text, fea(), theme(), 0, 7)->json;
      });
    }
  }
  for (const auto& answer : answers) EXPECT_EQ(answer, expected);
}

TEST(HighlightJson, EmptyTextAndFewLines) {
  // Empty text has no lines, so the answer is an empty array.
  EXPECT_EQ(highlight_json("", fea(), theme(), 3)->json, "[]");
  auto answer = highlight_json("a", fea(), theme(), 3, 4);
  EXPECT_EQ(answer->json, R"json([[["rgb(191, 97, 106)","a"]]])json");
  // first_lines holds only the one line that exists, although 3 were asked for.
  EXPECT_EQ(answer->first_lines.size(), 1U);
}

// Counted by code point: one UTF-16 unit each, two beyond U+FFFF.
std::size_t utf16_units(const std::string& text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Lead-byte ranges give the sequence length. For example, the lead byte 0xC3 gives 2 bytes and
    // 1 unit, and a 4-byte sequence gives 2 units. Valid UTF-8 is assumed.
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    units += size == 4 ? 2 : 1;
    i += size;
  }
  return units;
}

// The Spans form carries a "colours" table and one flat "spans" array. Each line appears as its
// token count followed by a colour index and a UTF-16 length for each token. The loop walks that
// array beside the pairs answer.
TEST(HighlightJson, SpansDescribeTheSameTokensAsPairs) {
  const std::vector<std::string> texts = {
      "",
      "feature liga {\n  sub f i by f_i;\n} liga;\n",
      "# café ﬁ 😀\nname \"ü\nstill 😀\" x;\r\npos a <1\n2> b;",
  };
  for (const std::string& text : texts) {
    for (std::size_t stretches : {1U, 3U}) {
      const auto pairs = nlohmann::json::parse(highlight_json(text, fea(), theme(), 0, stretches)->json);
      auto answer = highlight_json(text, fea(), theme(), 0, stretches, AnswerForm::Spans);
      ASSERT_TRUE(answer.ok()) << answer.error();
      const auto compact = nlohmann::json::parse(answer->json);
      const auto& colours = compact.at("colours");
      const auto& spans = compact.at("spans");
      std::size_t at = 0;
      for (const auto& line : pairs) {
        ASSERT_LT(at, spans.size());
        ASSERT_EQ(spans[at++].get<std::size_t>(), line.size()) << text;
        for (const auto& token : line) {
          EXPECT_EQ(colours.at(spans.at(at++).get<std::size_t>()), token[0]);
          EXPECT_EQ(spans.at(at++).get<std::size_t>(), utf16_units(token[1].get<std::string>())) << token[1];
        }
      }
      // After every line is consumed, no entries may be left over.
      EXPECT_EQ(at, spans.size()) << text;
    }
  }
}

TEST(HighlightJson, ReportsTheFirstFailingLineOfAnyStretch) {
  const std::string text = "a\nb\nc\n\xff\nd\n\xfe\n";
  for (std::size_t stretches : {1U, 3U, 6U}) {
    for (AnswerForm form : {AnswerForm::Pairs, AnswerForm::Spans}) {
      auto answer = highlight_json(text, fea(), theme(), 3, stretches, form);
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error(), "line 4: text is not valid UTF-8");
    }
  }
}

}  // namespace
