import { beforeAll, describe, expect, it } from "vitest";

import { feature_settings, tag_bytes, type FeatureInfo } from "./feature_settings";
import type { HarfBuzz } from "./harfbuzz";
import { shape_text } from "./shaping";
import { start_test_harfbuzz, test_font } from "./test_harfbuzz";

let hb: HarfBuzz;
beforeAll(async () => {
  hb = await start_test_harfbuzz();
});

const GID = { space: 1, A: 2, V: 3, f: 4, i: 5, f_i: 6 };
const on = (tag: string, table = "GSUB"): FeatureInfo => ({ tag, table, enabled: true });
const off = (tag: string, table = "GSUB"): FeatureInfo => ({ tag, table, enabled: false });

describe("feature settings from toggles", () => {
  it.each([
    ["four letters", "liga", [0x6c, 0x69, 0x67, 0x61]],
    ["a long tag is cut to four bytes", "ligature", [0x6c, 0x69, 0x67, 0x61]],
    ["a short tag is padded with spaces", "cv", [0x63, 0x76, 0x20, 0x20]],
    ["an empty tag is four zero bytes", "", [0, 0, 0, 0]],
    ["bytes, not characters, are cut", "é12", [0xc3, 0xa9, 0x31, 0x32]],
  ])("%s", (_name, tag, bytes) => {
    expect(tag_bytes(tag)).toEqual(bytes);
  });

  it("sets one whole-text setting per toggle, in list order, 1 for on and 0 for off", () => {
    expect(feature_settings([on("liga"), off("kern", "GPOS")])).toEqual([
      { tag: [0x6c, 0x69, 0x67, 0x61], value: 1, start: 0, end: 4294967295 },
      { tag: [0x6b, 0x65, 0x72, 0x6e], value: 0, start: 0, end: 4294967295 },
    ]);
  });
});

describe("shape_text", () => {
  const shape = (text: string, features: FeatureInfo[]) => shape_text(hb, test_font("tiny.ttf"), text, features)!;

  it.each([
    ["defaults apply liga and kern", [], [GID.f_i, GID.space, GID.A, GID.V], [550, 250, 500, 600]],
    ["liga off keeps f and i", [off("liga")], [GID.f, GID.i, GID.space, GID.A, GID.V], [300, 250, 250, 500, 600]],
    ["kern off restores the advance", [off("kern", "GPOS")], [GID.f_i, GID.space, GID.A, GID.V], [550, 250, 600, 600]],
    ["every toggle off", [off("liga"), off("kern", "GPOS")], [GID.f, GID.i, GID.space, GID.A, GID.V], [300, 250, 250, 600, 600]],
  ])("%s", (_name, features, glyph_ids, advances) => {
    const glyphs = shape("fi AV", features);
    expect(glyphs.map((g) => g.glyph_id)).toEqual(glyph_ids);
    expect(glyphs.map((g) => g.x_advance)).toEqual(advances);
  });

  it("a feature the shaper leaves off by default applies when its toggle is on", () => {
    const glyphs = shape("i", [on("ss01", "GPOS")]);
    expect(glyphs[0]).toMatchObject({ glyph_id: GID.i, y_offset: 150, x_offset: 0 });
    expect(shape("i", [])[0].y_offset).toBe(0);
  });

  it("clusters are UTF-8 byte offsets", () => {
    expect(shape("é€A", []).map((g) => g.cluster)).toEqual([0, 2, 5]);
  });

  it("an empty text gives no glyphs, and bytes that are no font give none", () => {
    expect(shape("", [])).toEqual([]);
    expect(shape_text(hb, new Uint8Array([0, 1, 0, 0]), "fi", [])).toBeUndefined();
  });
});
