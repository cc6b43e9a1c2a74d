/*
 * Tests parse_glif, which reads GLIF glyph XML into a Glyph, and write_glif, which turns a Glyph
 * back into XML; both return results that test false on failure. One complete format-2 glyph
 * exercises every element when read, and is then written and read back to check equality. Smaller
 * cases cover point types and labels, escaping of awkward text, format-1 anchors stored as
 * one-point contours, inputs the reader must refuse, and glyphs the writer must refuse.
 */
#include <gtest/gtest.h>

#include "zarvel/ufo/glif.hpp"

namespace zarvel::ufo {
namespace {

// The sample mixes several cases the reader must handle: two unicode values differing only in
// letter case, an image without yScale, a guideline without y, and an XML comment between outline
// elements. It also has a lib string holding a comment between spaces, and an object lib keyed by
// the anchor identifier "a1".
const char* const kFullGlyph = R"(<?xml version="1.0" encoding="UTF-8"?>
<glyph name="Aacute" format="2">
  <advance width="600.5" height="700"/>
  <unicode hex="00c1"/>
  <unicode hex="00C1"/>
  <unicode hex="1F600"/>
  <note>line &amp; one
  line two</note>
  <image fileName="sketch.png" xScale="0.5" yOffset="-20" color="0,0,1,1"/>
  <guideline x="300" name="middle"/>
  <guideline x="0" y="350" angle="90" identifier="g1"/>
  <anchor x="300" y="700" name="top" identifier="a1"/>
  <anchor x="1" y="2" color="0,1,0,0.5"/>
  <outline>
    <component base="A"/>
    <contour identifier="c1">
      <point x="0" y="0" type="move" name="start"/>
      <point x="10" y="10" type="offcurve"/>
      <point x="20" y="10"/>
      <point x="30" y="0" type="curve" smooth="yes" identifier="p1"/>
    </contour>
    <!-- the accent, and blanks beside this comment, are no part of the outline -->
    <component base="acutecomb" xOffset="250" yOffset="200.25" xyScale="0.1" identifier="k1"/>
  </outline>
  <lib>
    <dict>
      <key>com.example</key>
      <string>value</string>
      <key>com.example.blanks</key>
      <string> <!-- a comment is no part of the text either --> </string>
      <key>public.objectLibs</key>
      <dict>
        <key>a1</key>
        <dict><key>com.example.anchor</key><integer>1</integer></dict>
      </dict>
    </dict>
  </lib>
</glyph>
)";

TEST(GlifTest, ReadsEveryElement) {
  const auto glyph = parse_glif(kFullGlyph);
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->name, "Aacute");
  EXPECT_EQ(glyph->width, 600.5);
  EXPECT_EQ(glyph->height, 700);
  // "00c1" and "00C1" are the same value, so the list keeps only the first 0xC1.
  EXPECT_EQ(glyph->unicodes, (List<std::uint32_t>{0xC1, 0x1F600})) << "duplicates dropped";
  // The entity is decoded, and the line break and the two-space indent inside the note are kept.
  EXPECT_EQ(glyph->note, "line & one\n  line two");
  ASSERT_TRUE(glyph->image);
  EXPECT_EQ(glyph->image->file_name, "sketch.png");
  EXPECT_EQ(glyph->image->transform.x_scale, 0.5);
  // The image gives no yScale, so y_scale reads as 1.
  EXPECT_EQ(glyph->image->transform.y_scale, 1);
  EXPECT_EQ(glyph->image->transform.y_offset, -20);
  ASSERT_EQ(glyph->guidelines.size(), 2u);
  EXPECT_EQ(glyph->guidelines[0].x, 300);
  EXPECT_FALSE(glyph->guidelines[0].y);
  EXPECT_EQ(glyph->guidelines[1].angle, 90);
  ASSERT_EQ(glyph->anchors.size(), 2u);
  EXPECT_EQ(glyph->anchors[0].identifier, "a1");
  EXPECT_EQ(glyph->anchors[1].color, "0,1,0,0.5");
  // Three entries: the comment between the contour and the second component does not count as an
  // outline element.
  ASSERT_EQ(glyph->outline.size(), 3u);
  EXPECT_EQ(std::get<Component>(glyph->outline[0]).base, "A");
  const auto& contour = std::get<Contour>(glyph->outline[1]);
  EXPECT_EQ(contour.identifier, "c1");
  ASSERT_EQ(contour.points.size(), 4u);
  EXPECT_EQ(contour.points[0].type, "move");
  EXPECT_EQ(contour.points[0].name, "start");
  EXPECT_FALSE(contour.points[1].type) << "off-curve is the absent type";
  EXPECT_TRUE(contour.points[3].smooth);
  EXPECT_EQ(contour.points[3].identifier, "p1");
  const auto& accent = std::get<Component>(glyph->outline[2]);
  EXPECT_EQ(accent.transform.x_offset, 250);
  EXPECT_EQ(accent.transform.y_offset, 200.25);
  EXPECT_EQ(accent.transform.xy_scale, 0.1);
  EXPECT_EQ(accent.identifier, "k1");
  // public.objectLibs is moved out of lib into object_libs, leaving the two plain keys.
  ASSERT_EQ(glyph->lib.size(), 2u) << "object libs are kept apart from the lib";
  // The string is a space, a comment and a space. Removing the comment leaves exactly two spaces.
  EXPECT_EQ(glyph->lib[1].value, PlistValue::string("  ")) << "as fontTools reads it, comments taken out";
  ASSERT_EQ(glyph->object_libs.size(), 1u);
  EXPECT_EQ(glyph->object_libs[0].key, "a1");
}

// The first written unicode line uses uppercase, four-digit hex, and it appears only once.
// Indentation is by tabs. Reading the output again must give a glyph equal to the first parse.
TEST(GlifTest, WrittenGlyphReadsBackEqual) {
  const auto glyph = parse_glif(kFullGlyph);
  ASSERT_TRUE(glyph);
  const auto written = write_glif(*glyph);
  ASSERT_TRUE(written);
  EXPECT_NE(written->find("<glyph name=\"Aacute\" format=\"2\">\n\t<advance width=\"600.5\" height=\"700\"/>\n"
                          "\t<unicode hex=\"00C1\"/>\n"),
            std::string::npos)
      << *written;
  const auto again = parse_glif(*written);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *glyph);
}

// An explicit "offcurve" and a missing type both read as no type and write no type attribute. The
// other four types are written as read. A nullptr case means the type attribute is left out.
TEST(GlifTest, EveryPointTypeAndPointLabelIsWrittenAsRead) {
  struct Case {
    const char* read_as;
    const char* written_as;  // the attribute in the written file; empty: none
  };
  const Case cases[] = {{"move", " type=\"move\""}, {"line", " type=\"line\""},   {"curve", " type=\"curve\""},
                        {"qcurve", " type=\"qcurve\""}, {"offcurve", ""}, {nullptr, ""}};
  for (const auto& c : cases) {
    const std::string type = c.read_as ? std::string(" type=\"") + c.read_as + "\"" : "";
    const auto glyph = parse_glif("<glyph name=\"a\" format=\"2\"><outline><contour><point x=\"1\" y=\"2\"" + type +
                                  " name=\"n &amp; m\" identifier=\"id1\"/></contour></outline></glyph>");
    ASSERT_TRUE(glyph) << type;
    const auto& point = std::get<Contour>(glyph->outline[0]).points[0];
    // point.type is set exactly when a type attribute is expected in the output.
    EXPECT_EQ(static_cast<bool>(point.type), std::string_view(c.written_as) != "") << type;
    EXPECT_EQ(point.name, "n & m");
    EXPECT_EQ(point.identifier, "id1");
    const auto written = write_glif(*glyph);
    ASSERT_TRUE(written);
    // The name is stored decoded as "n & m" and must be escaped again as "&amp;" on writing.
    EXPECT_NE(written->find(std::string("<point x=\"1\" y=\"2\"") + c.written_as + " name=\"n &amp; m\" identifier=\"id1\"/>"),
              std::string::npos)
        << *written;
    const Glyph copy = *glyph;
    EXPECT_EQ(parse_glif(*written), copy);
  }
}

// XML readers normalize raw line breaks, and tabs and line feeds inside attributes. Quotes,
// ampersands, angle brackets, CR LF, tab and line feed therefore survive the round trip only if
// the writer escapes them.
TEST(GlifTest, TextWithLineEndsAndQuotesSurvives) {
  Glyph glyph;
  glyph.name = "quote\"&<name>";
  glyph.note = "carriage\r\nreturn";
  Anchor anchor;
  anchor.name = "tab\tand\nline";
  glyph.anchors.push_back(anchor);
  const auto written = write_glif(glyph);
  ASSERT_TRUE(written);
  const auto read = parse_glif(*written);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, glyph);
}

// In format 1, a contour of one named move point is read as an anchor. The unnamed one-point
// contour and the two-point contour stay in the outline, giving two entries.
TEST(GlifTest, FormatOneAnchorsBecomeAnchors) {
  const auto glyph = parse_glif(R"(<glyph name="O" format="1">
  <outline>
    <contour><point x="300" y="700" type="move" name="top"/></contour>
    <contour><point x="1" y="2" type="move"/></contour>
    <contour><point x="0" y="0" type="line"/><point x="5" y="5" type="line"/></contour>
  </outline>
</glyph>)");
  ASSERT_TRUE(glyph);
  ASSERT_EQ(glyph->anchors.size(), 1u);
  EXPECT_EQ(glyph->anchors[0].name, "top");
  EXPECT_EQ(glyph->anchors[0].x, 300);
  EXPECT_EQ(glyph->outline.size(), 2u) << "an unnamed single point stays a contour";
}

// Each input must be refused. They include a missing or empty name, an unknown or missing format,
// an anchor element in format 1, and unparsable or out-of-range numbers (a code point of 110000
// hex, a y of nan). Others repeat single elements, use an unknown point type or smooth value, put
// a non-dict in lib, or give public.objectLibs entries that are not dicts. Unknown elements and
// stray text are refused too.
TEST(GlifTest, RejectsMalformedGlyphs) {
  const auto g2 = [](const std::string& body) { return "<glyph name=\"a\" format=\"2\">" + body + "</glyph>"; };
  const std::string cases[] = {
      "",
      "<glyph name=\"a\" format=\"2\">",
      "<notglyph name=\"a\" format=\"2\"/>",
      "<glyph format=\"2\"/>",
      "<glyph name=\"\" format=\"2\"/>",
      "<glyph name=\"a\" format=\"3\"/>",
      "<glyph name=\"a\"/>",
      "<glyph name=\"a\" format=\"1\"><anchor x=\"1\" y=\"2\"/></glyph>",  // not in format 1
      g2("<advance width=\"wide\"/>"),
      g2("<advance width=\"1\"/><advance width=\"2\"/>"),
      g2("<unicode hex=\"XYZ\"/>"),
      g2("<unicode hex=\"110000\"/>"),
      g2("<unicode/>"),
      g2("<outline><contour><point x=\"1\"/></contour></outline>"),
      g2("<outline><contour><point x=\"1\" y=\"nan\"/></contour></outline>"),
      g2("<outline><contour><point x=\"1\" y=\"2\" type=\"spline\"/></contour></outline>"),
      g2("<outline><contour><point x=\"1\" y=\"2\" smooth=\"maybe\"/></contour></outline>"),
      g2("<outline><contour><anchor/></contour></outline>"),
      g2("<outline><component/></outline>"),
      g2("<outline><component base=\"A\" xScale=\"big\"/></outline>"),
      g2("<outline><line/></outline>"),
      g2("<outline/><outline/>"),
      g2("<image/>"),
      g2("<image fileName=\"a.png\"/><image fileName=\"b.png\"/>"),
      g2("<guideline x=\"left\"/>"),
      g2("<lib><array/></lib>"),
      g2("<lib><dict><key>public.objectLibs</key><string>x</string></dict></lib>"),
      g2("<lib><dict><key>public.objectLibs</key><dict><key>id</key><integer>1</integer></dict></dict></lib>"),
      g2("<note><b/></note>"),
      g2("<mystery/>"),
      g2("stray text"),
      "<glyph name=\"\xC3\x28\" format=\"2\"/>",
  };
  for (const auto& c : cases) EXPECT_FALSE(parse_glif(c)) << c;
}

// The writer refuses three glyphs. The first sets public.objectLibs by hand in lib, which the
// reader keeps only in object_libs. The second has a control character in its name. The third has
// an infinite width: 1.0 / 0.0 gives positive infinity under IEEE arithmetic.
TEST(GlifTest, WriterRefusesHandSetObjectLibsAndUnwritableValues) {
  Glyph managed;
  managed.name = "a";
  managed.lib.push_back({"public.objectLibs", PlistValue::dict({})});
  EXPECT_FALSE(write_glif(managed));

  Glyph control;
  control.name = "a\x01";
  EXPECT_FALSE(write_glif(control));

  Glyph infinite;
  infinite.name = "a";
  infinite.width = 1.0 / 0.0;
  EXPECT_FALSE(write_glif(infinite));
}

}  // namespace
}  // namespace zarvel::ufo
