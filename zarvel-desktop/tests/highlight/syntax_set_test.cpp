// Choosing a syntax by file extension, and the colours a theme gives to scopes.
#include <gtest/gtest.h>

#include "zarvel/highlight/built_in_syntaxes.hpp"
#include "zarvel/highlight/syntax_set.hpp"
#include "zarvel/highlight/theme.hpp"

namespace {

using namespace zarvel::highlight;

// Starts from the plain-text syntax, so scope, contexts and everything else come from it; only the
// name and extensions change.
Syntax named(std::string name, std::vector<std::string> extensions) {
  Syntax syntax = plain_text_syntax();
  syntax.name = std::move(name);
  syntax.file_extensions = std::move(extensions);
  return syntax;
}

// "fea" matches both "First" and "Second" (as "FEA"), and the one added last wins; "X" matches
// "First"'s "x" in spite of the case; "txt" reaches plain text; "fe" matches nothing, since only a
// whole extension counts.
TEST(SyntaxSet, FindsByExtensionIgnoringCaseLastAddedFirst) {
  SyntaxSet set;
  set.add(plain_text_syntax());
  set.add(named("First", {"fea", "x"}));
  set.add(named("Second", {"FEA"}));
  EXPECT_EQ(set.find_by_extension("fea")->name, "Second");
  EXPECT_EQ(set.find_by_extension("X")->name, "First");
  EXPECT_EQ(set.find_by_extension("txt")->name, "Plain Text");
  EXPECT_EQ(set.find_by_extension("fe"), nullptr);
  EXPECT_EQ(set.find_by_name("Plain Text")->scope, "text.plain");
}

// The built-in set holds exactly two syntaxes, plain text at index 0. Theme names must match in
// full, so "base16-ocean" alone finds nothing. highlight_syntaxes() hands back the same object on
// every call.
TEST(SyntaxSet, BuiltInSetHasPlainTextThenTheFeatureFileSyntax) {
  const HighlightSyntaxes built = build_highlight_syntaxes();
  ASSERT_EQ(built.syntaxes.syntaxes().size(), 2U);
  EXPECT_EQ(built.syntaxes.syntaxes()[0].name, "Plain Text");
  EXPECT_EQ(built.syntaxes.find_by_extension("Fea")->name, "OpenType Feature File");
  ASSERT_NE(built.themes.find("base16-ocean.dark"), nullptr);
  EXPECT_EQ(built.themes.find("base16-ocean"), nullptr);
  EXPECT_EQ(&highlight_syntaxes(), &highlight_syntaxes());
}

TEST(Theme, LongestSelectorOnAScopeBoundaryWins) {
  // The second argument is not returned for a scope without a matching selector; such scopes give
  // nullopt.
  const Theme theme("t", {0, 0, 0}, {{"keyword", {1, 0, 0}}, {"keyword.operator", {2, 0, 0}}});
  // Maps a scope to its colour through the two steps the theme offers: an optional id from
  // colour_of, then the Rgb for that id.
  auto colour = [&](const char* scope) -> std::optional<Rgb> {
    const auto id = theme.colour_of(scope);
    if (!id) return std::nullopt;
    return theme.colour(*id);
  };
  EXPECT_EQ(colour("keyword"), (Rgb{1, 0, 0}));
  // "keyword" covers "keyword.control" because the match ends at a dot.
  EXPECT_EQ(colour("keyword.control"), (Rgb{1, 0, 0}));
  // Both selectors match here, and the longer one, "keyword.operator", wins.
  EXPECT_EQ(colour("keyword.operator.fea"), (Rgb{2, 0, 0}));
  // "keyword" is a prefix of "keywords" but stops in the middle of a segment, so it does not
  // match.
  EXPECT_EQ(colour("keywords"), std::nullopt);
  EXPECT_EQ(colour("source.fea"), std::nullopt);
}

TEST(Theme, CssColourText) {
  // Components are printed in decimal without padding: 9 stays "9", not "09".
  EXPECT_EQ(css_colour({0, 9, 255}), "rgb(0, 9, 255)");
}

}  // namespace
