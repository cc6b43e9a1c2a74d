/*
 * Checks parse_plist and write_plist against each other and against fixed texts: every value kind
 * must survive a write and a read, writing indents with tabs, reading accepts the looser forms
 * other writers produce and refuses malformed ones, and numbers follow Python's int() and float(),
 * with out-of-range values keeping their text. The document helper wraps a body in the XML
 * declaration and the plist root, so each case gives only the element under test. Writing refuses
 * strings XML cannot hold, so it never produces a document that would not read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zarvel/ufo/plist.hpp"

namespace zarvel::ufo {
namespace {

std::string document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

TEST(PlistTest, EveryKindSurvivesWriteAndRead) {
  // -9007199254740993 is -(2^53 + 1), which no double holds exactly, so it comes back equal only
  // if integers stay integers throughout; XML readers turn a raw \r or \r\n into \n, so the line
  // ends string survives only if carriage returns are written in a form that is not normalized.
  const PlistValue value = PlistValue::dict({
      {"string", PlistValue::string("a & b < c > d \"e\"")},
      {"line ends", PlistValue::string("one\r\ntwo\rthree\n\ttab")},
      {"blank", PlistValue::string("   ")},
      {"empty", PlistValue::string("")},
      {"non-ascii", PlistValue::string("Äé→😀")},
      {"integer", PlistValue::integer(-9007199254740993)},
      {"real", PlistValue::real(0.1)},
      {"integral real", PlistValue::real(10.0)},
      {"tiny real", PlistValue::real(1e-300)},
      {"true", PlistValue::boolean(true)},
      {"false", PlistValue::boolean(false)},
      {"date", PlistValue::date("2021-05-06T07:08:09Z")},
      {"data", PlistValue::bytes({0, 1, 2, 255, 254})},
      {"no data", PlistValue::bytes({})},
      {"array", PlistValue::array({PlistValue::integer(1), PlistValue::array({}), PlistValue::dict({})})},
      {"nested", PlistValue::dict({{"inner", PlistValue::string("x")}})},
  });
  const auto written = write_plist(value);
  ASSERT_TRUE(written);
  const auto read = parse_plist(*written);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, value);
  EXPECT_EQ(read->entries.front().key, "string") << "keys keep their order";
}

TEST(PlistTest, WritesOneTabPerLevel) {
  // Each level of nesting adds one tab and every element ends its line: the dict at none, its key
  // and array at one, the integer at two.
  const auto written = write_plist(PlistValue::dict({{"a", PlistValue::array({PlistValue::integer(1)})}}));
  ASSERT_TRUE(written);
  EXPECT_NE(written->find("<dict>\n\t<key>a</key>\n\t<array>\n\t\t<integer>1</integer>\n\t</array>\n</dict>\n"),
            std::string::npos)
      << *written;
}

TEST(PlistTest, ReadsTheFormsOtherWritersUse) {
  struct Case {
    const char* body;
    PlistValue expected;
  };
  // Duplicate keys keep the last value, and a root holding several values reads as the last one;
  // whitespace and a plus sign around an integer are allowed, a whole number inside real reads as
  // a real, and comments and processing instructions inside a string leave no text while the
  // whitespace around them stays.
  const Case cases[] = {
      {"<string><![CDATA[a < b]]></string>", PlistValue::string("a < b")},
      {"<string>a&#13;b&amp;c&#x1F600;&apos;</string>", PlistValue::string("a\rb&c\xF0\x9F\x98\x80'")},
      {"<string>\n\t<!-- note --> <?tool x?>\n</string>", PlistValue::string("\n\t \n")},
      {"<string> <![CDATA[x]]> </string>", PlistValue::string(" x ")},
      {"<array>\n  <string>a<b/>\n  </string>\n</array>", PlistValue::array({PlistValue::string("\n  ")})},
      {"<integer> +42 </integer>", PlistValue::integer(42)},
      {"<real>1e3</real>", PlistValue::real(1000)},
      {"<real>5</real>", PlistValue::real(5)},
      {"<data>\n  AAFi\n  aW5h\n</data>", PlistValue::bytes({0, 1, 'b', 'i', 'n', 'a'})},
      {"<dict>\n  <!-- note -->\n  <key>k</key>\n  <true/>\n</dict>", PlistValue::dict({{"k", PlistValue::boolean(true)}})},
      {"<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>",
       PlistValue::dict({{"k", PlistValue::integer(2)}})},
      // As fontTools' plistlib (ufoLib, ufoLib2) reads them: an element's text is what follows
      // the last element that began inside it; elements it does not know are passed over.
      {"<dict><key>a<b>c</b>d</key><string>x</string></dict>", PlistValue::dict({{"cd", PlistValue::string("x")}})},
      {"<dict><key>a<b/></key><string>x</string></dict>", PlistValue::dict({{"", PlistValue::string("x")}})},
      {"<dict><key>a</key><string>x</string><note>n</note></dict>", PlistValue::dict({{"a", PlistValue::string("x")}})},
      {"<dict><key>a</key><string>x</string><wrap><key>b</key><integer>1</integer></wrap></dict>",
       PlistValue::dict({{"a", PlistValue::string("x")}, {"b", PlistValue::integer(1)}})},
      {"<string><b/></string>", PlistValue::string("")},
      {"<array>text</array>", PlistValue::array({})},
      {"<true>x</true>", PlistValue::boolean(true)},
      {"<string>x</string><string>y</string>", PlistValue::string("y")},
      {"<dict/><dict><key>b</key><true/></dict>", PlistValue::dict({{"b", PlistValue::boolean(true)}})},
  };
  for (const auto& c : cases) {
    const auto read = parse_plist(document(c.body));
    ASSERT_TRUE(read) << c.body;
    EXPECT_EQ(*read, c.expected) << c.body;
  }
}

TEST(PlistTest, RejectsMalformedDocuments) {
  std::string deep;
  // 1000 nested arrays make a well-formed document, so refusing it shows that the depth of nesting
  // is bounded at or below that.
  for (int i = 0; i < 1000; ++i) deep += "<array>";
  for (int i = 0; i < 1000; ++i) deep += "</array>";
  // A key needs exactly one following value and may not hold another key; integers refuse
  // fractions, nan and misplaced underscores; a date needs its full time with Z, no surrounding
  // space and a day that exists, 2021 having no February 29; three base64 characters are
  // incomplete; and the only entities read are XML's own.
  const std::string cases[] = {
      "",
      "not xml",
      document(""),
      document("<dict><key>a</key></dict>"),
      document("<dict><string>a</string><string>b</string></dict>"),
      document("<dict><key>a<key>b</key></key><string>x</string></dict>"),  // a key inside a key
      document("<dict><key>a</key><key>b</key><string>x</string></dict>"),
      document("<array><key>a</key></array>"),
      document("<dict><key></key><dict/><string>x</string></dict>"),
      document("<dict><key>a</key><string>x<integer>1</integer></string></dict>"),
      document("<integer>1.5</integer>"),
      document("<integer>nan</integer>"),
      document("<integer>1__0</integer>"),
      document("<integer>+-1</integer>"),
      document("<real>_1.5</real>"),
      document("<date>2021-05-06</date>"),  // no "Z"
      document("<date>2021-02-29T00:00:00Z</date>"),
      document("<date> 2021-05-06T07:08:09Z</date>"),
      document("<string>&undeclared;</string>"),
      document("<string>&#0;</string>"),
      document("<real>nan(1)</real>"),
      document("<real></real>"),
      document("<data>AAF</data>"),
      document("<date></date>"),
      document("<unknown/>"),
      document("<string>\xC3\x28</string>"),  // invalid UTF-8
      document(deep),
  };
  for (const auto& c : cases) EXPECT_FALSE(parse_plist(c)) << c;
}

// One number case: the element's text, the kind it must read as, the value number() must return,
// and a text the written document must contain.
struct PythonNumber {
  std::string element;
  PlistValue::Kind kind;
  double value;  // to the sign of a zero
  std::string written;
};

// As Python's int() and float() read them (fontTools' plistlib, so ufoLib and ufoLib2, uses
// them): a real out of range is an infinity or a zero, an integer out of range keeps its text.
TEST(PlistTest, NumbersAreReadAsPythonReadsThemAndKeepTheirValueWhenWritten) {
  // 9223372036854775807.0 is 2^63 - 1 written as a double, which rounds to 2^63; an integer past
  // the 64-bit range reads as that limit through number() while its digits are written back
  // unchanged.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Underscores between digits and Unicode spaces such as the no-break space are accepted as
  // Python accepts them, and in-range values are written plainly, so -1_000 becomes -1000; a real
  // that overflows to infinity or underflows to zero keeps its text, while 4e-324, which rounds to
  // the smallest subnormal 4.94e-324, is written as 5e-324, and 1_000.5e1_0 is 1000.5 × 10^10 =
  // 10005000000000.
  const PythonNumber cases[] = {
      {"<integer>99999999999999999999</integer>", PlistValue::Kind::Integer, 9223372036854775807.0,
       "<integer>99999999999999999999</integer>"},
      {"<integer> +123456789012345678901234567890 </integer>", PlistValue::Kind::Integer, 9223372036854775807.0,
       "<integer>123456789012345678901234567890</integer>"},
      {"<integer>-99999999999999999999</integer>", PlistValue::Kind::Integer, -9223372036854775808.0,
       "<integer>-99999999999999999999</integer>"},
      {"<integer>-1_000</integer>", PlistValue::Kind::Integer, -1000, "<integer>-1000</integer>"},
      {"<integer>\u00A0 42\u3000</integer>", PlistValue::Kind::Integer, 42, "<integer>42</integer>"},
      {"<real>1e400</real>", PlistValue::Kind::Real, kInf, "<real>1e400</real>"},
      {"<real>-1E400</real>", PlistValue::Kind::Real, -kInf, "<real>-1E400</real>"},
      {"<real>10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000</real>", PlistValue::Kind::Real, kInf, "<real>10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000</real>"},
      {"<real>1e-400</real>", PlistValue::Kind::Real, 0.0, "<real>1e-400</real>"},
      {"<real>-1e-400</real>", PlistValue::Kind::Real, -0.0, "<real>-1e-400</real>"},
      {"<real>-0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001</real>", PlistValue::Kind::Real, -0.0, "<real>-0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001</real>"},
      {"<real>4e-324</real>", PlistValue::Kind::Real, 4.9406564584124654e-324, "<real>5e-324</real>"},
      {"<real>-0.0</real>", PlistValue::Kind::Real, -0.0, "<real>-0</real>"},
      {"<real>1_000.5e1_0</real>", PlistValue::Kind::Real, 1000.5e10, "<real>10005000000000</real>"},
  };
  for (const auto& c : cases) {
    const auto value = parse_plist(document(c.element));
    ASSERT_TRUE(value) << c.element;
    EXPECT_EQ(value->kind, c.kind) << c.element;
    EXPECT_EQ(value->number(), c.value) << c.element;
    EXPECT_EQ(std::signbit(value->number()), std::signbit(c.value)) << c.element;
    const auto written = write_plist(*value);
    ASSERT_TRUE(written) << c.element;
    EXPECT_NE(written->find(c.written), std::string::npos) << *written;
    // Reading the written document back must give an equal value.
    EXPECT_EQ(parse_plist(*written), value) << c.element;
  }
}

// Any spelling of NaN, with or without a sign, is written as nan, and infinities as inf or -inf,
// forms Python's float() reads back.
TEST(PlistTest, NotANumberAndInfinitiesAreReadAndWrittenAsPythonWritesThem) {
  struct Special {
    const char* element;
    const char* written;
  };
  const Special cases[] = {
      {"<real>nan</real>", "<real>nan</real>"},       {"<real>NaN</real>", "<real>nan</real>"},
      {"<real>-nan</real>", "<real>nan</real>"},      {"<real>inf</real>", "<real>inf</real>"},
      {"<real> +Infinity </real>", "<real>inf</real>"}, {"<real>-inf</real>", "<real>-inf</real>"},
      {"<real>-INFINITY</real>", "<real>-inf</real>"},
  };
  for (const auto& c : cases) {
    const auto value = parse_plist(document(c.element));
    ASSERT_TRUE(value) << c.element;
    EXPECT_EQ(value->kind, PlistValue::Kind::Real) << c.element;
    const auto written = write_plist(*value);
    ASSERT_TRUE(written) << c.element;
    EXPECT_NE(written->find(c.written), std::string::npos) << *written;
    EXPECT_EQ(parse_plist(*written), value) << c.element;
  }
}

// XML 1.0 allows no NUL and no control character other than tab, line feed and carriage return,
// not even as a character reference, and a lone 0xFF byte is not UTF-8, so each value is refused,
// in a string or in a key.
TEST(PlistTest, RefusesToWriteWhatXmlCannotCarry) {
  const PlistValue cases[] = {
      PlistValue::string(std::string("a\0b", 3)),
      PlistValue::string("bell\x07"),
      PlistValue::string("\xFF"),
      PlistValue::dict({{"key\x01", PlistValue::string("")}}),
  };
  for (const auto& value : cases) EXPECT_FALSE(write_plist(value));
}

}  // namespace
}  // namespace zarvel::ufo
