import { beforeAll, describe, expect, it } from "vitest";

import { glyph_count, open_face } from "./font_face";
import type { HarfBuzz } from "./harfbuzz";
import { record_outline, recorder_module_bytes } from "./outline_recorder";
import type { OutlineSink } from "./outline_sink";
import { start_test_harfbuzz, test_font } from "./test_harfbuzz";

let hb: HarfBuzz;
beforeAll(async () => {
  hb = await start_test_harfbuzz();
});

// Writes down every operation with its numbers.
function log_sink(log: unknown[][]): OutlineSink {
  return {
    move_to: (...a) => log.push(["M", ...a]),
    line_to: (...a) => log.push(["L", ...a]),
    quad_to: (...a) => log.push(["Q", ...a]),
    curve_to: (...a) => log.push(["C", ...a]),
    close: () => log.push(["Z"]),
  };
}

describe("recorded outlines", () => {
  it.each(["tiny.ttf", "tiny-cff.otf"] as const)("%s: the same operations as HarfBuzz's own callbacks", (file) => {
    const { face, font } = open_face(hb, test_font(file))!;
    const funcs = new hb.DrawFuncs();
    funcs.setMoveToFunc((x, y, log) => (log as unknown[][]).push(["M", x, y]));
    funcs.setLineToFunc((x, y, log) => (log as unknown[][]).push(["L", x, y]));
    funcs.setQuadraticToFunc((x1, y1, x, y, log) => (log as unknown[][]).push(["Q", x1, y1, x, y]));
    funcs.setCubicToFunc((x1, y1, x2, y2, x, y, log) => (log as unknown[][]).push(["C", x1, y1, x2, y2, x, y]));
    funcs.setClosePathFunc((log) => (log as unknown[][]).push(["Z"]));
    for (let glyph = 0; glyph < glyph_count(face); glyph++) {
      const expected: unknown[][] = [];
      const drawn = font.drawGlyphOrFail(glyph, funcs, expected);
      const recorded: unknown[][] = [];
      expect(record_outline(hb, font, glyph, log_sink(recorded))).toBe(drawn);
      expect(recorded).toEqual(expected);
    }
  });

  it("grows its memory for an outline larger than a page, keeping every record", () => {
    const recorder = new WebAssembly.Instance(new WebAssembly.Module(recorder_module_bytes())).exports as Record<
      string,
      (...args: number[]) => void
    > & { memory: WebAssembly.Memory; cursor: WebAssembly.Global };
    const segments = 10_000; // 12 bytes each: about two pages
    for (let i = 0; i < segments; i++) recorder.hb_draw_funcs_set_line_to_func(0, 0, 0, i, -i / 4, 0);
    recorder.hb_draw_funcs_set_cubic_to_func(0, 0, 0, 1, 2, 3, 4, 5, 6.5, 0);
    recorder.hb_draw_funcs_set_close_path_func(0, 0, 0, 0);
    expect(recorder.cursor.value).toBe(segments * 12 + 28 + 4);
    expect(recorder.memory.buffer.byteLength).toBeGreaterThanOrEqual(recorder.cursor.value as number);
    const floats = new Float32Array(recorder.memory.buffer);
    const last_line = (segments - 1) * 3;
    expect(Array.from(floats.subarray(last_line, last_line + 3))).toEqual([1, segments - 1, -(segments - 1) / 4]);
    expect(Array.from(floats.subarray(segments * 3, segments * 3 + 8))).toEqual([3, 1, 2, 3, 4, 5, 6.5, 4]);
  });
});
