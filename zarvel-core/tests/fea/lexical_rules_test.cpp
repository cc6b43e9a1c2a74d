/*
 * Tests the feature-file grammar's token-level rules one at a time, each parse starting from a
 * chosen entry rule. PrefixCase checks how much of the input a rule consumes, or that it matches
 * nothing. ShapeCase compares the whole tree, as printed by dump, with an expected string.
 * TriviaCase parses complete files to check where whitespace and comments may stand. Each suite is
 * fed by a value list, so a new case is one more entry.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tree_dump.hpp"

namespace zarvel::fea {
namespace {

using testing::dump;
using testing::parse;

struct PrefixCase {
  Rule entry;
  std::string input;
  std::optional<std::string> matched;  // the text of the entry's match; nullopt: no match
};

class LexicalRule : public ::testing::TestWithParam<PrefixCase> {};

// A parse is ok when the entry rule matches a prefix, not the whole input. The test therefore
// compares the matched text: glyph_name on "a+b" is ok and yields "a". On an unexpected match, the
// dump of the top node is printed.
TEST_P(LexicalRule, MatchesExactlyThePrefix) {
  const PrefixCase& c = GetParam();
  const auto parsed = parse(c.entry, c.input);
  if (!c.matched) {
    EXPECT_FALSE(parsed.ok()) << dump(parsed.top());
    return;
  }
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  // The top node must come from the entry rule itself, so a match through some other rule fails
  // here.
  EXPECT_EQ(parsed.top().rule(), c.entry);
  EXPECT_EQ(parsed.top().text(), *c.matched);
}

// Exclusion is case-sensitive: "Sub" and "Mark" are glyph names while "sub" is not. A name may not
// start with a digit, hyphen, dot or non-ASCII byte. Integers keep leading zeros and "-0", refuse
// "+", and take 30 digits, so no range is checked at this level.
INSTANTIATE_TEST_SUITE_P(
    Tokens, LexicalRule,
    ::testing::Values(
        // keyword exclusion runs before the optional backslash and needs no word boundary
        PrefixCase{Rule::glyph_name, "markA", std::nullopt}, PrefixCase{Rule::glyph_name, "bypass", std::nullopt},
        PrefixCase{Rule::glyph_name, "subscript", std::nullopt}, PrefixCase{Rule::glyph_name, "posA", std::nullopt},
        PrefixCase{Rule::glyph_name, "baseline", std::nullopt}, PrefixCase{Rule::glyph_name, "tablet", std::nullopt},
        PrefixCase{Rule::glyph_name, "anchorX", std::nullopt},
        PrefixCase{Rule::glyph_name, "required.alt", std::nullopt},
        PrefixCase{Rule::glyph_name, "language1", std::nullopt},
        PrefixCase{Rule::glyph_name, "IgnoreMarksA", std::nullopt},
        PrefixCase{Rule::glyph_name, "\\markA", "\\markA"}, PrefixCase{Rule::glyph_name, "Sub", "Sub"},
        PrefixCase{Rule::glyph_name, "Mark", "Mark"}, PrefixCase{Rule::glyph_name, "sub", std::nullopt},
        PrefixCase{Rule::glyph_name, "a-b.c_d", "a-b.c_d"}, PrefixCase{Rule::glyph_name, "a+b", "a"},
        PrefixCase{Rule::glyph_name, "_x", "_x"}, PrefixCase{Rule::glyph_name, ".notdef", std::nullopt},
        PrefixCase{Rule::glyph_name, "1", std::nullopt}, PrefixCase{Rule::glyph_name, "-a", std::nullopt},
        PrefixCase{Rule::glyph_name, "\\1", std::nullopt}, PrefixCase{Rule::glyph_name, "\\a1", "\\a1"},
        PrefixCase{Rule::glyph_name, "\xc3\xa9", std::nullopt},
        // CIDs, classes, numbers, identifiers
        PrefixCase{Rule::cid, "\\123", "\\123"}, PrefixCase{Rule::cid, "\\a1", std::nullopt},
        PrefixCase{Rule::class_name, "@A.sc", "@A.sc"}, PrefixCase{Rule::class_name, "@ A", std::nullopt},
        PrefixCase{Rule::class_name, "@A-B", "@A"}, PrefixCase{Rule::class_name, "@1", std::nullopt},
        PrefixCase{Rule::integer, "-0", "-0"}, PrefixCase{Rule::integer, "007", "007"},
        PrefixCase{Rule::integer, "+1", std::nullopt}, PrefixCase{Rule::integer, "- 1", std::nullopt},
        PrefixCase{Rule::integer, "123456789012345678901234567890", "123456789012345678901234567890"},
        PrefixCase{Rule::identifier, "a.b_c9-d", "a.b_c9"}, PrefixCase{Rule::identifier, "9a", std::nullopt},
        // tags take up to four letters, digits or spaces and are never trimmed
        PrefixCase{Rule::tag, "DEU required", "DEU "}, PrefixCase{Rule::tag, "liga5", "liga"},
        PrefixCase{Rule::tag, "ss1 {", "ss1 "}, PrefixCase{Rule::tag, "a b c", "a b "},
        PrefixCase{Rule::tag, "DFLT dflt", "DFLT"}, PrefixCase{Rule::tag, ";", std::nullopt},
        // bracketed and angle-bracketed forms; trivia may stand between their elements
        PrefixCase{Rule::inline_class, "[a b c]", "[a b c]"}, PrefixCase{Rule::inline_class, "[@A b]", std::nullopt},
        PrefixCase{Rule::inline_class, "[]", std::nullopt}, PrefixCase{Rule::inline_class, "[a \\1]", std::nullopt},
        PrefixCase{Rule::inline_class, "[a [b]]", std::nullopt},
        PrefixCase{Rule::anchor, "< anchor 10 -20 >", "< anchor 10 -20 >"},
        PrefixCase{Rule::anchor, "<anchor#c\n1 2>", "<anchor#c\n1 2>"},
        PrefixCase{Rule::anchor, "<anchor NULL>", std::nullopt}, PrefixCase{Rule::anchor, "<anchor 1>", std::nullopt},
        PrefixCase{Rule::value_record, "<1 2 3 4>", "<1 2 3 4>"},
        PrefixCase{Rule::value_record, "<1 2 3>", std::nullopt},
        PrefixCase{Rule::value_record, "<1 2 3 4 5>", std::nullopt},
        // flag words match as prefixes; the number comes last
        PrefixCase{Rule::lookup_flag_element, "IgnoreMarksX", "IgnoreMarks"},
        PrefixCase{Rule::lookup_flag_element, "UseMarkFilteringSet @M", "UseMarkFilteringSet @M"},
        PrefixCase{Rule::lookup_flag_element, "UseMarkFilteringSet", std::nullopt},
        PrefixCase{Rule::lookup_flag_element, "8", "8"}));

// The tree string is dump's form: rule name, matched text in quotes, then children in parentheses
// separated by spaces.
struct ShapeCase {
  Rule entry;
  std::string input;
  std::string tree;
};

class LexicalShape : public ::testing::TestWithParam<ShapeCase> {};

// The whole tree must match, so a grammar change that adds or hides an inner node fails here even
// when the matched text is unchanged.
TEST_P(LexicalShape, YieldsTheListedChildren) {
  const ShapeCase& c = GetParam();
  const auto parsed = parse(c.entry, c.input);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  EXPECT_EQ(dump(parsed.top()), c.tree);
}

// glyph_ref keeps the alternative it chose as its one child. lookup_flag_element keeps only a
// class_name or integer child, never its flag word.
INSTANTIATE_TEST_SUITE_P(
    Trees, LexicalShape,
    ::testing::Values(
        // atomic rules hide the rules they call
        ShapeCase{Rule::class_name, "@A.sc", "class_name'@A.sc'"},
        ShapeCase{Rule::glyph_ref, "\\a1", "glyph_ref'\\a1'(glyph_name'\\a1')"},
        ShapeCase{Rule::glyph_ref, "\\123", "glyph_ref'\\123'(cid'\\123')"},
        ShapeCase{Rule::glyph_ref, "@A", "glyph_ref'@A'(class_name'@A')"},
        ShapeCase{Rule::glyph_ref, "[a b c]",
                  "glyph_ref'[a b c]'(inline_class'[a b c]'(glyph_name'a' glyph_name'b' glyph_name'c'))"},
        ShapeCase{Rule::anchor, "< anchor 0 -5 >", "anchor'< anchor 0 -5 >'(integer'0' integer'-5')"},
        ShapeCase{Rule::value_record, "<1 2 3 4>",
                  "value_record'<1 2 3 4>'(integer'1' integer'2' integer'3' integer'4')"},
        ShapeCase{Rule::lookup_flag_element, "RightToLeft", "lookup_flag_element'RightToLeft'"},
        ShapeCase{Rule::lookup_flag_element, "UseMarkFilteringSet @M",
                  "lookup_flag_element'UseMarkFilteringSet @M'(class_name'@M')"},
        ShapeCase{Rule::lookup_flag_element, "-3", "lookup_flag_element'-3'(integer'-3')"}));

// name becomes the generated test's name suffix, so each must be unique and made of letters,
// digits and underscores.
struct TriviaCase {
  std::string name;
  std::string text;
  bool accepted;
};

class Trivia : public ::testing::TestWithParam<TriviaCase> {};

// Rule::file must accept the whole text, so the statements around the trivia must parse too.
TEST_P(Trivia, IsSkippedBetweenTokens) {
  const TriviaCase& c = GetParam();
  EXPECT_EQ(parse(Rule::file, c.text).ok(), c.accepted);
}

// A comment runs to a line feed or the end of input and swallows any ';' before it. Tab and
// carriage return are skipped but form feed is not. The last argument names each test by its name
// field.
INSTANTIATE_TEST_SUITE_P(
    Comments, Trivia,
    ::testing::Values(TriviaCase{"CommentToEndWithoutLineFeed", "languagesystem DFLT dflt; # end", true},
                      TriviaCase{"CommentOnly", "# just a comment", true},
                      TriviaCase{"CarriageReturnBelongsToComment", "# c\r\nlanguagesystem DFLT dflt;\r\n", true},
                      TriviaCase{"CommentBetweenEveryToken",
                                 "languagesystem#1\nDFLT#2\ndflt#3\n;#4", true},
                      TriviaCase{"TabsAndCarriageReturns", "\t\r\nlanguagesystem\tDFLT\rdflt\t;", true},
                      TriviaCase{"CommentHidesSemicolon", "languagesystem DFLT dflt # ;\n", false},
                      TriviaCase{"FormFeedIsNotWhitespace", "\flanguagesystem DFLT dflt;", false}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace zarvel::fea
