import { describe, expect, it } from "vitest";

import { line_numbers, number_lines, numbers_length, renumber } from "./line_numbers";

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

describe("renumber", () => {
  it.each([
    ["one more line", 1, 2],
    ["lines added across a digit", 8, 12],
    ["a whole text pasted into an empty box", 1, 20000],
    ["one line removed", 2, 1],
    ["lines removed across digits", 1005, 98],
    ["nothing changed", 7, 7],
    ["from none (an emptied node)", 0, 3],
  ])("%s", (_name, shown, wanted) => {
    const node = document.createTextNode(shown === 0 ? "" : number_lines(shown));
    renumber(node, shown, wanted);
    expect(node.data).toBe(number_lines(wanted));
  });

  it.each([1, 9, 10, 11, 99, 100, 101, 12345])("numbers_length(%i) is the length of the numbers", (count) => {
    expect(numbers_length(count)).toBe(number_lines(count).length);
  });
});
