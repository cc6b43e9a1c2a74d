import { describe, expect, it } from "vitest";

import { decode_highlighted_lines } from "./commands";

describe("decode_highlighted_lines", () => {
  it.each([
    ["no lines", []],
    ["one line of tokens", [[["rgb(1, 2, 3)", "sub"], ["rgb(4, 5, 6)", " a;\n"]]]],
    ["an empty line", [[]]],
  ])("accepts %s", (_name, answer) => {
    expect(decode_highlighted_lines(answer)).toBe(answer);
  });

  it.each([
    ["null", null],
    ["an object", { lines: [] }],
    ["a line that is a text", ["sub a by b;"]],
    ["a token of three texts", [[["rgb(1, 2, 3)", "a", "b"]]]],
    ["a token with a number", [[["rgb(1, 2, 3)", 4]]]],
  ])("refuses %s", (_name, answer) => {
    expect(() => decode_highlighted_lines(answer)).toThrow(TypeError);
  });
});
