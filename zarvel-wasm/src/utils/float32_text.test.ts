import { describe, expect, it } from "vitest";

import { float32_text } from "./float32_text";
import { SvgPathBuilder } from "./svg_builder";

describe("float32_text", () => {
  it.each([
    ["whole number", 100, "100"],
    ["negative whole number", -250, "-250"],
    ["zero", 0, "0"],
    ["negative zero drops its sign", -0, "0"],
    ["0.1f, not its double expansion", 0.1, "0.1"],
    ["negative fraction", -0.5, "-0.5"],
    ["half-unit coordinate", 12.5, "12.5"],
    ["tiny value, no exponent", 1e-7, "0.0000001"],
    ["largest finite range, written out", 3.4e38, "340000000000000000000000000000000000000"],
    ["whole float above 2^24 keeps its shortest digits", 1e10, "10000000000"],
    ["2^24 exactly", 16777216, "16777216"],
    ["needs nine digits", Math.fround(123.456154), "123.456154"],
    ["needs nine digits, negative", -Math.fround(123.456184), "-123.456184"],
    ["smallest subnormal", 1.4e-45, `0.${"0".repeat(44)}1`],
  ])("%s", (_name, value, text) => {
    expect(float32_text(value)).toBe(text);
    expect(text).not.toMatch(/e/i);
    expect(Math.fround(Number(text)) === Math.fround(value)).toBe(true);
  });

  it("writes the shortest text that reads back for every float in a sweep", () => {
    const view = new Float32Array(1);
    const bits = new Uint32Array(view.buffer);
    const wrong: string[] = [];
    for (let i = 0; i < 5000; i++) {
      bits[0] = (Math.imul(i, 2654435761) >>> 0) & 0x7f7fffff; // finite, positive, spread over exponents
      const value = view[0];
      const text = float32_text(value);
      const digits = text.replace(/^0\.0*|\./g, "").replace(/0+$/, "");
      const reads_back = Math.fround(Number(text)) === value;
      // the nearest decimal with one digit fewer does not read back
      const shorter_reads_back = digits.length > 1 && Math.fround(Number(value.toPrecision(digits.length - 1))) === value;
      if (!reads_back || shorter_reads_back || /e/.test(text)) wrong.push(`${value} -> ${text}`);
    }
    expect(wrong).toEqual([]);
  });
});

describe("SvgPathBuilder", () => {
  it("writes each operation with its numbers and one trailing space", () => {
    const builder = new SvgPathBuilder();
    builder.move_to(100, 700);
    builder.line_to(-50.5, 0.1);
    builder.quad_to(1, 2, 3, 4);
    builder.curve_to(1, 2, 3, 4, 5, 6);
    builder.close();
    expect(builder.path).toBe("M 100 700 L -50.5 0.1 Q 1 2 3 4 C 1 2 3 4 5 6 Z ");
  });
});
