import { describe, expect, it } from "vitest";

import { line_numbers } from "./line_numbers";

describe("line_numbers", () => {
  it.each([
    ["an empty text", "", "1"],
    ["one line without a line feed", "a", "1"],
    ["one line with its line feed", "a\n", "1"],
    ["two lines without a final line feed", "a\nb", "1\n2"],
    ["a text of line feeds only", "\n\n", "1\n2"],
    ["an empty last line before the final line feed", "a\n\n", "1\n2"],
    ["carriage returns kept in their lines", "a\r\nb\r\n", "1\n2"],
  ])("%s", (_name, text, expected) => {
    expect(line_numbers(text)).toBe(expected);
  });
});
