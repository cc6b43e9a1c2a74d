import { describe, expect, it } from "vitest";

import { grid_template_columns, right_width_at, to_i32 } from "./layout";

describe("grid_template_columns", () => {
  it.each([
    [260, 320, false, false, "260px 4px 1fr 4px 320px"],
    [260, 320, true, false, "1fr 4px 320px"],
    [260, 320, false, true, "260px 4px 1fr"],
    [260, 320, true, true, "1fr"],
    [500, -80, false, false, "500px 4px 1fr 4px -80px"],
  ])("left %i, right %i, collapsed %s/%s gives %s", (l, r, lc, rc, expected) => {
    expect(grid_template_columns(l, r, lc, rc)).toBe(expected);
  });
});

describe("right_width_at", () => {
  const win = (innerWidth: unknown) => ({ innerWidth }) as unknown as Window;

  it.each([
    [1200, 900, 300],
    [1200, 1300, -100],
    [1200.9, 900, 300],
    [Number.NaN, 900, -900],
  ])("window %d wide, pointer at %d gives %d", (w, x, expected) => {
    expect(right_width_at(win(w), x)).toBe(expected);
  });

  it("changes nothing without a window or its width", () => {
    expect(right_width_at(undefined, 10)).toBeUndefined();
    expect(right_width_at(win(undefined), 10)).toBeUndefined();
  });

  it("cuts towards zero and saturates at 32 bits", () => {
    expect(to_i32(-3.7)).toBe(-3);
    expect(to_i32(2 ** 40)).toBe(2 ** 31 - 1);
    expect(to_i32("12")).toBe(0);
  });
});
