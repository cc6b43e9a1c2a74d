import { describe, expect, it } from "vitest";

import { gridTemplateColumns, rightWidthAt, toI32 } from "./layout";

describe("gridTemplateColumns", () => {
  it.each([
    [260, 320, false, false, "260px 4px 1fr 4px 320px"],
    [260, 320, true, false, "1fr 4px 320px"],
    [260, 320, false, true, "260px 4px 1fr"],
    [260, 320, true, true, "1fr"],
    [500, -80, false, false, "500px 4px 1fr 4px -80px"],
  ])("left %i, right %i, collapsed %s/%s gives %s", (l, r, lc, rc, expected) => {
    expect(gridTemplateColumns(l, r, lc, rc)).toBe(expected);
  });
});

describe("rightWidthAt", () => {
  const win = (innerWidth: unknown) => ({ innerWidth }) as unknown as Window;

  it.each([
    [1200, 900, 300],
    [1200, 1300, -100],
    [1200.9, 900, 300],
    [Number.NaN, 900, -900],
  ])("window %d wide, pointer at %d gives %d", (w, x, expected) => {
    expect(rightWidthAt(win(w), x)).toBe(expected);
  });

  it("changes nothing without a window or its width", () => {
    expect(rightWidthAt(undefined, 10)).toBeUndefined();
    expect(rightWidthAt(win(undefined), 10)).toBeUndefined();
  });

  it("cuts towards zero and saturates at 32 bits", () => {
    expect(toI32(-3.7)).toBe(-3);
    expect(toI32(2 ** 40)).toBe(2 ** 31 - 1);
    expect(toI32("12")).toBe(0);
  });
});
