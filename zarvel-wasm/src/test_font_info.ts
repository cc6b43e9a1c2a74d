// A font summary for unit tests, as "font-loaded" carries it: an empty font unless told otherwise.
import type { FontInfo } from "./font_info";

export function test_font_info(parts: Partial<FontInfo> = {}): FontInfo {
  return {
    path: "/fonts/Test.ufo",
    familyname: "Test",
    stylename: "Regular",
    glyphcount: 0,
    glyphnames: [],
    languagesystems: [],
    features: [],
    lookups: [],
    feacontent: "",
    feaerror: null,
    load: 1,
    ...parts,
  };
}
