import { beforeAll, describe, expect, it } from "vitest";

import { build_glyph_list, glyph_lists_equal, view_box_text, type GlyphList } from "./glyph_entries";
import type { HarfBuzz } from "./harfbuzz";
import { start_test_harfbuzz, test_font } from "./test_harfbuzz";

let hb: HarfBuzz;
beforeAll(async () => {
  hb = await start_test_harfbuzz();
});

describe("glyph list", () => {
  it.each([
    ["TrueType", "tiny.ttf", /^[MLQZ0-9 -]*$/, "M 250 0 Q 450 0 450 250 Q 50 500 50 250 L 250 0 Z "],
    ["CFF", "tiny-cff.otf", /^[MLCZ0-9 -]*$/, "M 250 0 C 400 0 450 100 450 250 C 450 400 100 500 50 250 L 250 0 Z "],
  ] as const)("%s outlines use their own curve commands", (_kind, file, commands, o_path) => {
    const list = build_glyph_list(hb, test_font(file))!;
    for (const entry of list.entries) expect(entry.path).toMatch(commands);
    expect(list.entries.find((e) => e.name === "o")!.path).toBe(o_path);
    expect(list.entries.find((e) => e.name === "A")!.path).toBe("M 0 0 L 300 700 L 600 0 L 0 0 Z ");
  });

  it.each([
    ["post table names", "tiny.ttf", [".notdef", "space", "A", "V", "f", "i", "f_i", "o"]],
    ["CFF charset names", "tiny-cff.otf", [".notdef", "space", "A", "V", "f", "i", "f_i", "o"]],
    ["no names in the font", "unnamed.ttf", ["gid0", "gid1", "gid2", "gid3", "gid4", "gid5", "gid6", "gid7"]],
  ] as const)("one entry per glyph in index order, named from %s", (_source, file, names) => {
    const list = build_glyph_list(hb, test_font(file))!;
    expect(list.entries.map((e) => e.name)).toEqual(names);
    expect(list.entries.map((e) => e.glyph_id)).toEqual(names.map((_, i) => i));
    expect(list.entries[1].path).toBe(""); // space has no outline
    expect(list.box).toEqual({ x_min: 0, y_min: 0, x_max: 600, y_max: 700 });
  });

  it.each([
    ["no bytes", new Uint8Array()],
    ["not a font", new TextEncoder().encode("definitely not an OpenType font")],
    ["a cut-off font", test_font("tiny.ttf").slice(0, 40)],
  ])("none for %s", (_name, bytes) => {
    expect(build_glyph_list(hb, bytes)).toBeUndefined();
  });
});

describe("view box", () => {
  it.each([
    [{ x_min: -50, y_min: -250, x_max: 1000, y_max: 900 }, "-50 -250 1050 1150"],
    [{ x_min: 0, y_min: 0, x_max: 600, y_max: 700 }, "0 0 600 700"],
    // differences beyond 16 bits wrap around like the signed fields they come from
    [{ x_min: -32768, y_min: -20000, x_max: 32767, y_max: 20000 }, "-32768 -20000 -1 -25536"],
    [{ x_min: 100, y_min: 0, x_max: 50, y_max: 0 }, "100 0 -50 0"],
  ])("%o gives %s", (box, text) => {
    expect(view_box_text(box)).toBe(text);
  });
});

describe("glyph list equality", () => {
  const list = (path: string, x_max = 10): GlyphList => ({
    entries: [{ name: "a", path, glyph_id: 0 }],
    box: { x_min: 0, y_min: 0, x_max, y_max: 10 },
  });
  it.each([
    ["identical content", list("M 0 0 Z "), list("M 0 0 Z "), true],
    ["another path", list("M 0 0 Z "), list("M 1 0 Z "), false],
    ["another box", list("M 0 0 Z "), list("M 0 0 Z ", 11), false],
    ["none against a list", undefined, list(""), false],
    ["none against none", undefined, undefined, true],
  ])("%s", (_name, a, b, equal) => {
    expect(glyph_lists_equal(a, b)).toBe(equal);
  });
});
