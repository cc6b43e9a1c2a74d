// The highlighting engine on small definitions of its own: scope and meta-scope cuts, state across
// lines, colour choice, and termination on rules that consume nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zarvel/highlight/highlight_text.hpp"
#include "zarvel/highlight/syntax_loader.hpp"
#include "zarvel/highlight/syntax_set.hpp"

namespace {

using namespace zarvel::highlight;
using zarvel::Err;
using zarvel::Result;

// Four distinct colours, so each piece shows which scope decided it.
const Rgb kDefault{1, 1, 1};
const Rgb kOuter{2, 2, 2};
const Rgb kInner{3, 3, 3};
const Rgb kMeta{4, 4, 4};

Theme test_theme() {
  // kDefault colours text that no selector matches, and "outer.x" falls back to "outer" by prefix.
  return Theme("test", kDefault, {{"outer", kOuter}, {"outer.inner", kInner}, {"meta", kMeta}});
}

// Adds the scope and the "contexts:" header, so each test gives only its contexts, indented two
// spaces.
Syntax load(const std::string& contexts) {
  auto syntax = load_syntax("scope: source.test\ncontexts:\n" + contexts);
  EXPECT_TRUE(syntax.ok()) << syntax.error();
  return std::move(syntax).value();
}

// Each line as (colour, text) pieces.
using Pieces = std::vector<std::vector<std::pair<Rgb, std::string>>>;

// Cuts the original text by each token's begin and end offsets. line_starts holds line_count()+1
// entries, so line+1 is always valid.
Result<Pieces, std::string> pieces(const Syntax& syntax, std::string_view text) {
  const Theme theme = test_theme();
  auto lines = highlight_text(text, syntax, theme);
  if (!lines) return Err{lines.error()};
  Pieces result;
  for (std::size_t line = 0; line < lines->line_count(); ++line) {
    result.emplace_back();
    for (std::size_t i = lines->line_starts[line]; i < lines->line_starts[line + 1]; ++i) {
      const Token& token = lines->tokens[i];
      result.back().emplace_back(theme.colour(token.colour), std::string(text.substr(token.begin, token.end - token.begin)));
    }
  }
  return result;
}

Pieces ok_pieces(const Syntax& syntax, std::string_view text) {
  auto result = pieces(syntax, text);
  EXPECT_TRUE(result.ok()) << result.error();
  // A failed run gives empty Pieces, so the comparison fails instead of reading a missing value.
  return result.ok() ? result.value() : Pieces{};
}

TEST(HighlightState, MetaScopeCoversPushInsideAndPopText) {
  const Syntax syntax = load(R"(
  main:
    - match: '\['
      push: block
  block:
    - meta_scope: meta.block
    - match: '\]'
      pop: true
    - match: x
      scope: outer
)");
  // The meta scope covers the "[" that pushed and the "]" that popped, while x inside takes outer
  // over it.
  EXPECT_EQ(ok_pieces(syntax, "a[bxc]d"),
            (Pieces{{{kDefault, "a"}, {kMeta, "[b"}, {kOuter, "x"}, {kMeta, "c]"}, {kDefault, "d"}}}));
}

TEST(HighlightState, NestedScopeWinsAndAllScopesOfARuleApply) {
  const Syntax syntax = load(R"(
  main:
    - match: '<'
      scope: outer.x
      push:
        - meta_scope: outer
        - match: '>'
          pop: true
        - match: i
          scope: outer.inner unknown.scope
)");
  // "i" gets outer.inner over the surrounding outer, and unknown.scope, which no selector names,
  // changes nothing.
  EXPECT_EQ(ok_pieces(syntax, "<aib>c"),
            (Pieces{{{kOuter, "<"}, {kOuter, "a"}, {kInner, "i"}, {kOuter, "b>"}, {kDefault, "c"}}}));
}

TEST(HighlightState, PushesSeveralContextsAndPopsThemOneByOne) {
  const Syntax syntax = load(R"(
  main:
    - match: '\('
      push: [second, first]
  first:
    - meta_scope: outer.inner
    - match: ','
      pop: true
  second:
    - meta_scope: outer
    - match: '\)'
      pop: true
)");
  // The list is pushed left to right, so first ends on top: "(a," is inner, and after "," pops it,
  // "b)" is outer.
  EXPECT_EQ(ok_pieces(syntax, "(a,b)c"), (Pieces{{{kInner, "(a,"}, {kOuter, "b)"}, {kDefault, "c"}}}));
}

TEST(HighlightState, StateCarriesAcrossLinesAndPoppingMainDoesNothing) {
  const Syntax syntax = load(R"(
  main:
    - match: '\]'
      pop: true
      scope: outer
    - match: '\['
      push: block
  block:
    - meta_scope: meta
    - match: '\]'
      pop: true
)");
  // The block stays open across the line feed. The second "]" is in main, where the pop does
  // nothing but its scope still colours it.
  EXPECT_EQ(ok_pieces(syntax, "a[b\nc]d]e\n"),
            (Pieces{{{kDefault, "a"}, {kMeta, "[b\n"}},
                    {{kMeta, "c]"}, {kDefault, "d"}, {kOuter, "]"}, {kDefault, "e\n"}}}));
}

TEST(HighlightState, PlainTextIsOnePiecePerLine) {
  EXPECT_EQ(ok_pieces(plain_text_syntax(), "sub a;\n# b"), (Pieces{{{kDefault, "sub a;\n"}}, {{kDefault, "# b"}}}));
}

// Each definition has a rule that matches without consuming; highlighting must still end and
// cover the whole text.
class EmptyMatches : public testing::TestWithParam<const char*> {};

TEST_P(EmptyMatches, EndAndCoverTheText) {
  const Syntax syntax = load(GetParam());
  const std::string text = "abc\n\nxyz";
  auto result = pieces(syntax, text);
  if (!result.ok()) {
    // Only the endless-push definitions may fail, and only with the context-limit error.
    EXPECT_NE(result.error().find("contexts open"), std::string::npos) << result.error();
    return;
  }
  std::string joined;
  for (const auto& line : result.value()) {
    for (const auto& [colour, piece] : line) joined += piece;
  }
  EXPECT_EQ(joined, text);
}

INSTANTIATE_TEST_SUITE_P(Definitions, EmptyMatches,
                         testing::Values(
                             // matches nothing anywhere
                             "  main:\n    - match: ''\n      scope: outer\n",
                             // a lookahead that never moves
                             "  main:\n    - match: (?=b)\n      scope: outer\n    - match: b\n",
                             // an empty push straight back out again
                             "  main:\n    - match: ''\n      push: other\n  other:\n    - match: ''\n      pop: true\n",
                             // empty pushes without end
                             "  main:\n    - match: ''\n      push: main\n",
                             // consuming pushes without end
                             "  main:\n    - match: .\n      push: main\n",
                             // end-of-line anchors
                             "  main:\n    - match: $\n      push: other\n  other:\n    - match: ^|$\n      pop: true\n"));

TEST(HighlightState, EndlessPushesFailWithAClearError) {
  const Syntax syntax = load("  main:\n    - match: .\n      push: main\n");
  // Each "a" pushes main once more, so 20000 characters pass the 10000 limit.
  auto result = pieces(syntax, std::string(20000, 'a'));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("more than 10000 contexts open"), std::string::npos) << result.error();
}

TEST(HighlightState, RunawayBacktrackingFailsTheLine) {
  const Syntax syntax = load("  main:\n    - match: (a|aa)*b\n");
  auto result = pieces(syntax, "ok\n" + std::string(64, 'a') + "c b\n");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("line 2: ", 0), 0U) << result.error();
  EXPECT_NE(result.error().find("retry-limit"), std::string::npos) << result.error();
}

TEST(HighlightState, TextThatIsNotUtf8FailsTheLine) {
  const Syntax syntax = load("  main:\n    - match: a\n      scope: outer\n");
  for (const std::string bad : {"\xff", "a\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"}) {
    auto result = pieces(syntax, "a\n" + bad + "\n");
    ASSERT_FALSE(result.ok()) << bad;
    EXPECT_EQ(result.error(), "line 2: text is not valid UTF-8");
  }
  // Valid sequences of four, three and two bytes pass.
  EXPECT_TRUE(pieces(syntax, "\xf0\x9f\x98\x80 \xe2\x82\xac \xc3\xa9").ok());
}

}  // namespace
