import { beforeAll, describe, expect, it } from "vitest";

import { draw_glyphs } from "./canvas_drawing";
import type { HarfBuzz } from "./harfbuzz";
import type { GlyphInfo } from "./shaping";
import { recording_context } from "./test_canvas";
import { start_test_harfbuzz, test_font } from "./test_harfbuzz";

let hb: HarfBuzz;
beforeAll(async () => {
  hb = await start_test_harfbuzz();
});

const glyph = (glyph_id: number, x_advance: number, x_offset = 0, y_offset = 0): GlyphInfo => ({
  glyph_id,
  cluster: 0,
  x_advance,
  y_advance: 0,
  x_offset,
  y_offset,
});
const BASELINE = ["clearRect 0 0 1200 400", "strokeStyle #f39c12", "lineWidth 1", "beginPath", "moveTo 0 280", "lineTo 1200 280", "stroke"];

describe("draw_glyphs", () => {
  it("draws the baseline, then each glyph scaled by 0.12 from pen 50 with y flipped", () => {
    const { calls, context } = recording_context();
    // A (triangle, advance 600), space (no outline, 250), o (quadratic curves)
    draw_glyphs(hb, context, test_font("tiny.ttf"), [glyph(2, 600), glyph(1, 250), glyph(7, 500)]);
    expect(calls).toEqual([
      ...BASELINE,
      "fillStyle #7f7f7f", "beginPath", "moveTo 50 280", "lineTo 86 196", "lineTo 122 280", "lineTo 50 280", "closePath", "fill",
      "fillStyle #7f7f7f", "beginPath", "fill", // space: an empty outline fills nothing
      // pen 50 + 0.12 * (600 + 250) = 152
      "fillStyle #7f7f7f", "beginPath", "moveTo 182 280", "quadraticCurveTo 206 280 206 250", "quadraticCurveTo 158 220 158 250",
      "lineTo 182 280", "closePath", "fill",
    ]);
  });

  it("applies both offsets; a positive y offset moves the glyph up", () => {
    const { calls, context } = recording_context();
    draw_glyphs(hb, context, test_font("tiny.ttf"), [glyph(5, 250, 100, 150)]);
    // i's box starts at (50, 0): x = 50 + 12 + 6, y = 280 - 18
    expect(calls.slice(BASELINE.length, BASELINE.length + 3)).toEqual(["fillStyle #7f7f7f", "beginPath", "moveTo 68 262"]);
  });

  it("draws only the baseline for no glyphs, and leaves a font HarfBuzz cannot open cleared", () => {
    const drawn = recording_context();
    draw_glyphs(hb, drawn.context, test_font("tiny.ttf"), []);
    expect(drawn.calls).toEqual(BASELINE);
    const cleared = recording_context();
    draw_glyphs(hb, cleared.context, new Uint8Array([1, 2, 3]), [glyph(2, 600)]);
    expect(cleared.calls).toEqual(["clearRect 0 0 1200 400"]);
  });
});
