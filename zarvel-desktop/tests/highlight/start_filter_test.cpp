// The bytes a pattern's match can start with: never too few (a match would be missed), and few
// enough to be worth having for the forms the definitions use.
#include <gtest/gtest.h>

#include <string>

#include "zarvel/highlight/built_in_syntaxes.hpp"
#include "zarvel/highlight/fea_syntax.hpp"
#include "zarvel/highlight/highlight_text.hpp"
#include "zarvel/highlight/start_filter.hpp"
#include "zarvel/highlight/syntax_loader.hpp"

namespace {

using namespace zarvel::highlight;

// Lists the bytes set in first in ascending order, which is why expected strings such as
// "-0123456789" are sorted.
std::string first_bytes(const StartFilter& filter) {
  std::string bytes;
  for (std::size_t b = 0; b < 256; ++b) {
    if (filter.first[b]) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

struct FilterCase {
  const char* pattern;
  const char* first;  // nullptr: no filter
  // Whether the pattern starts with a word boundary that may_start_at must also check.
  bool word_boundary = false;
};

class StartFilters : public testing::TestWithParam<FilterCase> {};

TEST_P(StartFilters, StartBytes) {
  const auto filter = start_filter(GetParam().pattern);
  if (GetParam().first == nullptr) {
    EXPECT_FALSE(filter.has_value()) << first_bytes(*filter);
    return;
  }
  ASSERT_TRUE(filter.has_value());
  EXPECT_EQ(first_bytes(*filter), GetParam().first);
  EXPECT_EQ(filter->word_boundary, GetParam().word_boundary);
}

// "é|\\." keeps only the lead byte of é, while "[é]" and "^\\s*#" get no filter at all. Each
// expected string is the sorted set of possible first bytes.
INSTANTIATE_TEST_SUITE_P(
    Patterns, StartFilters,
    testing::Values(FilterCase{"#", "#"}, FilterCase{"\\n", "\n"}, FilterCase{"\\\\.", "\\"},
                    FilterCase{"\\b(sub|pos|rsub)\\b", "prs", true},
                    FilterCase{"\\b(-?[0-9]+)\\b", "-0123456789", true},
                    FilterCase{"-?[0-9]+", "-0123456789"},
                    FilterCase{"@[A-Za-z_][A-Za-z0-9._-]*", "@"},
                    FilterCase{"(?:a|b)?c", "abc"}, FilterCase{"a*b{0,2}c", "abc"}, FilterCase{"a{2}?b", "ab"},
                    FilterCase{"a+?b", "ab"}, FilterCase{"(?=x)y", "y"}, FilterCase{"(?<=x)y", "y"},
                    FilterCase{"(?<n>q)r", "q"}, FilterCase{"^\\s*#", nullptr}, FilterCase{"[\\]\\-a]", "-]a"},
                    FilterCase{"[-a]|[b-]", "-ab"}, FilterCase{"é|\\.", ".\xc3"},
                    FilterCase{"\\b?x", "x"}, FilterCase{"\\bx|y", "xy"},
                    // no filter: empty matches, classes by property, options, back-references, odd forms
                    FilterCase{"a?", nullptr}, FilterCase{"$", nullptr}, FilterCase{"\\w+", nullptr},
                    FilterCase{"(?i)sub", nullptr}, FilterCase{"(a)\\1", nullptr}, FilterCase{"\\Gx", nullptr},
                    FilterCase{"[[:alpha:]]", nullptr}, FilterCase{"[a-z&&[^q]]", nullptr},
                    FilterCase{"[é]", nullptr}, FilterCase{"\\x41", nullptr}, FilterCase{"a{x}", nullptr},
                    FilterCase{"(?x) a # b", nullptr}, FilterCase{"[\\b]", nullptr}, FilterCase{"a)", nullptr}));

TEST(StartFilters, NegatedClassesKeepEveryOtherByte) {
  const auto filter = start_filter("[^\"a]");
  ASSERT_TRUE(filter.has_value());
  // A negated class keeps every byte it does not list, including lead bytes of non-ASCII
  // characters such as 0xC3.
  EXPECT_FALSE(filter->first['"']);
  EXPECT_FALSE(filter->first['a']);
  EXPECT_TRUE(filter->first['b']);
  EXPECT_TRUE(filter->first[0xC3]);
}

TEST(StartFilters, WordBoundaryNeedsAChangeBetweenWordAndNonWord) {
  const auto word = start_filter("\\b[a-z]+");
  const auto number = start_filter("\\b-?[0-9]+");
  ASSERT_TRUE(word && number);
  // Position 1 in "ab cd" lies inside a word, so there is no boundary. Position 3 follows a space,
  // so there is one.
  EXPECT_TRUE(may_start_at(*word, "ab cd", 0));
  EXPECT_FALSE(may_start_at(*word, "ab cd", 1));
  EXPECT_TRUE(may_start_at(*word, "ab cd", 3));
  EXPECT_TRUE(may_start_at(*word, "\xc3\xa9z", 2));  // after a letter outside ASCII: Oniguruma decides
  // A space then "-" are both non-word characters, so there is no boundary. "a-1" has one at 1,
  // and " -1" has one at 2 between "-" and "1".
  EXPECT_FALSE(may_start_at(*number, " -1", 1));
  EXPECT_TRUE(may_start_at(*number, "a-1", 1));
  EXPECT_TRUE(may_start_at(*number, " -1", 2));
}

TEST(StartFilters, KeywordListsAreMatchedOutright) {
  const auto keywords = start_filter("\\b(sub|substitute|by)\\b");
  ASSERT_TRUE(keywords);
  // The alternation inside \b...\b is kept as a list of words, in pattern order.
  EXPECT_EQ(keywords->words, (std::vector<std::string>{"sub", "substitute", "by"}));
  // match_words returns the end offset of the match. "substitute a" ends at 10, "a by" from 2 ends
  // at 4, and "subs" gives nullopt because no word there is followed by a boundary.
  EXPECT_EQ(match_words(*keywords, "substitute a", 0), 10U);  // "sub" is not followed by a boundary
  EXPECT_EQ(match_words(*keywords, "sub;", 0), 3U);
  EXPECT_EQ(match_words(*keywords, "a by", 2), 4U);
  EXPECT_EQ(match_words(*keywords, "subs", 0), std::nullopt);
  // When the next byte is outside ASCII, the answer is kUndecided rather than a guess.
  EXPECT_EQ(match_words(*keywords, "sub\xc3\xa9", 0), kUndecided);  // is "é" a letter? Oniguruma knows
  EXPECT_EQ(match_words(*keywords, "\xc3\xa9 by", 3), 5U);
  EXPECT_EQ(match_words(*keywords, "\xc3\xa9" "by", 2), kUndecided);
  // An empty alternative, text after the closing \b, a dot, a missing leading \b and a
  // case-insensitive group all leave the word list empty.
  for (const char* other : {"\\b(sub|)\\b", "\\b(sub|by)\\bx", "\\b(s.b)\\b", "(sub|by)\\b", "\\b(?i:sub)\\b"}) {
    const auto filter = start_filter(other);
    EXPECT_TRUE(!filter || filter->words.empty()) << other;
  }
}

// Highlighting with and without the filters must agree token for token.
TEST(StartFilters, ChangeNothingInTheResult) {
  // A second definition exercising a lookbehind, a negated class, a non-ASCII run and a number
  // with a word boundary.
  const std::string extra = R"(scope: source.t
contexts:
  main:
    - match: \b(-?[0-9]+)\b
      scope: constant.numeric
    - match: (?<=x)y|\bz\b
      scope: keyword
    - match: '[^ a-z]+'
      scope: string
    - match: é+|\.
      scope: comment
)";
  // The text covers keywords, signs next to digits, letters outside ASCII next to ASCII words,
  // escaped quotes, tabs, a carriage return and an empty line.
  const std::string text =
      "feature liga { sub f i by f_i; } liga;\n  pos A -80 <1 -2 3 4>; # é ç\n\"s\\\"t\" @cls xy z-1 9z 9 "
      "café zé. x-5 subé ésub é sub by\xc2\xa0" "by\n\n\tenum\r\n";
  const Theme& theme = *highlight_syntaxes().themes.find("base16-ocean.dark");
  for (const std::string& definition : {std::string(fea_syntax_definition()), extra}) {
    // Each definition is loaded twice, differing only in this option, and both loads must give the
    // same tokens.
    auto with = load_syntax(definition, {true});
    auto without = load_syntax(definition, {false});
    ASSERT_TRUE(with.ok() && without.ok());
    auto a = highlight_text(text, *with, theme);
    auto b = highlight_text(text, *without, theme);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a->tokens.size(), b->tokens.size());
    for (std::size_t i = 0; i < a->tokens.size(); ++i) {
      EXPECT_EQ(a->tokens[i].begin, b->tokens[i].begin);
      EXPECT_EQ(a->tokens[i].end, b->tokens[i].end);
      EXPECT_EQ(a->tokens[i].colour, b->tokens[i].colour);
    }
  }
}

}  // namespace
