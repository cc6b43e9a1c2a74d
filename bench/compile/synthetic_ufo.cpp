/*
 * Writes a UFO 3 folder entirely from generated text: metainfo, fontinfo and layer plists, one
 * .glif per glyph with a contents.plist that maps names to files, a lib.plist holding the glyph
 * order, and a features.fea. Glyph names come from name_of, and each outline comes from glif, both
 * computed from the glyph's index, so sizes, code points and names vary across the set. The
 * .notdef glyph is written first, then the numbered glyphs. The feature file refers only to names
 * that were written. Every file goes through write, which checks no stream state, so write
 * failures pass silently.
 */
#include "synthetic_ufo.hpp"

#include <cstdio>
#include <fstream>
#include <string>

namespace zarvel::bench {
namespace {

constexpr const char* kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";

// A temporary ofstream creates or truncates the file and closes it at the end of the statement.
void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// Zero-padded to four digits: 7 gives "g0007" and 998 gives "g0998". Indexes of 10,000 and above
// give five digits and still stay unique within the 16-byte buffer.
std::string name_of(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "g%04d", i);
  return name;
}

// Two contours with curves, so outline conversion has something to do.
std::string glif(const std::string& name, int i) {
  // The box size depends on the index. For example, i = 350 gives w = 450 and h = 650, and the
  // advance is w + 100 = 550.
  int w = 400 + i % 300;
  int h = 500 + i % 200;
  std::string unicode;
  // Code points start at 0x4E00 and follow the index. The .notdef glyph is written with i =
  // 0x5000, so it is the only glyph that gets no unicode element.
  if (i < 0x5000) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", 0x4E00 + i);
    unicode = "  <unicode hex=\"" + std::string(hex) + "\"/>\n";
  }
  // A null type leaves out the type attribute, which marks the point as off-curve in glif format
  // 2.
  auto pt = [](int x, int y, const char* type) {
    return "      <point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"" +
           (type ? std::string(" type=\"") + type + "\"" : "") + "/>\n";
  };
  // The first contour has a cubic segment, with two off-curve points before the curve point. The
  // second contour is a straight inset rectangle, so every glyph has two contours.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"" + name + "\" format=\"2\">\n  <advance width=\"" +
         std::to_string(w + 100) + "\"/>\n" + unicode + "  <outline>\n    <contour>\n" + pt(50, 0, "line") +
         pt(50, h, "line") + pt(w / 2, h + 80, nullptr) + pt(w, h + 80, nullptr) + pt(w, h, "curve") +
         pt(w, 0, "line") + "    </contour>\n    <contour>\n" + pt(120, 100, "line") + pt(w - 70, 100, "line") +
         pt(w - 70, h / 2, "line") + pt(120, h / 2, "line") + "    </contour>\n  </outline>\n</glyph>\n";
}

}  // namespace

void write_synthetic_ufo(const std::filesystem::path& ufo, int glyph_count) {
  std::filesystem::create_directories(ufo / "glyphs");
  write(ufo / "metainfo.plist", std::string(kPlistHead) +
                                    "<dict>\n<key>creator</key><string>org.zarvel.bench</string>\n"
                                    "<key>formatVersion</key><integer>3</integer>\n</dict>\n</plist>\n");
  write(ufo / "fontinfo.plist", std::string(kPlistHead) +
                                    "<dict>\n<key>familyName</key><string>Bench</string>\n"
                                    "<key>styleName</key><string>Regular</string>\n"
                                    "<key>unitsPerEm</key><integer>1000</integer>\n"
                                    "<key>ascender</key><integer>800</integer>\n"
                                    "<key>descender</key><integer>-200</integer>\n</dict>\n</plist>\n");
  write(ufo / "layercontents.plist", std::string(kPlistHead) +
                                         "<array>\n<array><string>public.default</string><string>glyphs</string>"
                                         "</array>\n</array>\n</plist>\n");
  std::string contents = std::string(kPlistHead) + "<dict>\n";
  std::string order = std::string(kPlistHead) + "<dict>\n<key>public.glyphOrder</key>\n<array>\n";
  // .notdef comes first in both contents and the glyph order, and the loop then adds glyph_count -
  // 1 more. For 1000 that gives .notdef plus g0000 to g0998, which is 1000 glyphs in all.
  write(ufo / "glyphs/_notdef.glif", glif(".notdef", 0x5000));
  contents += "<key>.notdef</key><string>_notdef.glif</string>\n";
  order += "<string>.notdef</string>\n";
  for (int i = 0; i < glyph_count - 1; ++i) {
    std::string name = name_of(i);
    write(ufo / "glyphs" / (name + ".glif"), glif(name, i));
    contents += "<key>" + name + "</key><string>" + name + ".glif</string>\n";
    order += "<string>" + name + "</string>\n";
  }
  write(ufo / "glyphs/contents.plist", contents + "</dict>\n</plist>\n");
  write(ufo / "lib.plist", order + "</array>\n</dict>\n</plist>\n");

  // Ligatures over consecutive pairs and class kerning between two halves of the glyph set.
  int half = (glyph_count - 1) / 2;
  // With 1000 there are 999 numbered glyphs and half is 499. @LEFT then holds g0000 to g0498 and
  // @RIGHT holds g0499 to g0998.
  std::string left = "@LEFT = [";
  std::string right = "@RIGHT = [";
  for (int i = 0; i < half; ++i) left += " " + name_of(i);
  for (int i = half; i < glyph_count - 1; ++i) right += " " + name_of(i);
  std::string fea = "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n\n" + left + " ];\n" + right + " ];\n\n";
  fea += "feature liga {\n";
  // Takes every third index while i < 200, and the i + 2 bound keeps all three names within the
  // set. For a large set that is i = 0, 3, …, 198, which is 67 rules.
  for (int i = 0; i + 2 < glyph_count - 1 && i < 200; i += 3) {
    fea += "    sub " + name_of(i) + " " + name_of(i + 1) + " by " + name_of(i + 2) + ";\n";
  }
  fea += "} liga;\n\nfeature kern {\n    pos @LEFT @RIGHT -20;\n";
  // Pairs each even index with the next one while i < 400, which gives 200 pairs for a large set.
  // The values run from 0 to -48, for example i = 52 gives -2.
  for (int i = 0; i + 1 < glyph_count - 1 && i < 400; i += 2) {
    fea += "    pos " + name_of(i) + " " + name_of(i + 1) + " " + std::to_string(-(i % 50)) + ";\n";
  }
  fea += "} kern;\n";
  // The features.fea file is written last, after every glyph it names.
  write(ufo / "features.fea", fea);
}

}  // namespace zarvel::bench
