import { describe, expect, it } from "vitest";

import type { HighlightedLine } from "../commands";
import { reuse_rows } from "./colour_rows";

const line = (text: string): HighlightedLine => [["rgb(1, 2, 3)", text]];
const lines = (...texts: string[]) => texts.map(line);

describe("reuse_rows", () => {
  it.each([
    ["one line changed in the middle", ["a", "b", "c"], ["a", "B", "c"], [0, -1, 2]],
    ["a line inserted at the top", ["a", "b"], ["new", "a", "b"], [-1, 0, 1]],
    ["a line removed", ["a", "b", "c"], ["a", "c"], [0, 2]],
    ["two equal lines each reused once", ["x", "x"], ["x", "y", "x"], [0, -1, 1]],
    ["lines moved in the changed middle", ["a", "b", "c", "d"], ["a", "c", "b", "d"], [0, 2, 1, 3]],
    ["everything new", ["a"], ["b", "c"], [-1, -1]],
  ])("%s keeps the unchanged lines' objects", (_name, before, after, kept) => {
    const old = lines(...before);
    const fresh = lines(...after);
    const out = reuse_rows(old, fresh);
    expect(out).toEqual(fresh);
    out.forEach((row, i) => {
      if (kept[i] >= 0) expect(row).toBe(old[kept[i]]);
      else expect(old).not.toContain(row);
    });
  });

  it("tells lines apart by colour as well as by text", () => {
    const old: HighlightedLine[] = [[["rgb(1, 1, 1)", "a"]]];
    const fresh: HighlightedLine[] = [[["rgb(2, 2, 2)", "a"]]];
    expect(reuse_rows(old, fresh)[0]).toBe(fresh[0]);
  });
});
