import { describe, expect, it } from "vitest";

import type { HighlightedLine } from "../commands";
import { colour_row, patch_rows } from "./colour_row_patch";
import { reuse_rows } from "./colour_rows";

const K = "rgb(1, 1, 1)";
const S = "rgb(2, 2, 2)";

// "sub|~ a;" → [[K, "sub"], [S, " a;"]]: tokens separated by "|", a leading "~" colours one S.
function line(text: string): HighlightedLine {
  return text === "" ? [] : text.split("|").map((t) => (t.startsWith("~") ? [S, t.slice(1)] : [K, t]));
}

function layer_of(lines: HighlightedLine[]): HTMLDivElement {
  const layer = document.createElement("div");
  for (const l of lines) layer.appendChild(colour_row(l));
  return layer;
}

// Elements taken off the page during the patch (text nodes do not count: they cost nothing).
async function removed_elements(layer: Element, patch: () => void): Promise<number> {
  let removed = 0;
  const observer = new MutationObserver((records) => {
    for (const r of records) removed += Array.from(r.removedNodes).filter((n) => n instanceof Element).length;
  });
  observer.observe(layer, { childList: true, subtree: true });
  patch();
  await Promise.resolve();
  for (const r of observer.takeRecords()) removed += Array.from(r.removedNodes).filter((n) => n instanceof Element).length;
  observer.disconnect();
  return removed;
}

describe("patch_rows", () => {
  it.each([
    ["a token typed at a line's end", ["a|b;", "c", "d"], ["a|b;", "c|x", "d"], 0],
    ["a token's text changed", ["a|b", "c|d"], ["a|bx", "c|d"], 0],
    ["a token's colour changed", ["a|b"], ["a|~b"], 0],
    ["a token split in two", ["a|bc", "z"], ["a|b| c", "z"], 0],
    ["two tokens merged into one", ["a|b|c", "z"], ["a|bc", "z"], 1],
    ["a line inserted in the middle", ["a", "b", "c"], ["a", "b", "new|x", "c"], 0],
    ["a line split by a new line", ["a|b|c", "d"], ["a|b", "c", "d"], 1],
    ["a line removed", ["a", "b", "c"], ["a", "c"], 1],
    ["lines moved in the changed middle", ["a", "b|1", "c|2", "d"], ["a", "c|2", "b|1", "d"], 0],
    ["an empty line gaining text", ["", "a"], ["x|y", "a"], 0],
    ["everything emptied", ["a", "b|c"], [], 2],
    ["the first colouring", [], ["a|b", "c"], 0],
  ])("%s: the rows show the new colouring", async (_name, before, after, expected_removed) => {
    const old = before.map(line);
    const fresh = reuse_rows(old, after.map(line));
    const layer = layer_of(old);
    const kept = Array.from(layer.children);
    const removed = await removed_elements(layer, () => patch_rows(layer, old, fresh));
    expect(layer.innerHTML).toBe(layer_of(after.map(line)).innerHTML);
    expect(removed).toBe(expected_removed);
    // Rows that stayed in place keep their elements, changed or not.
    const in_place = Math.min(old.length, fresh.length);
    if (old.length === fresh.length) {
      for (let i = 0; i < in_place; i++) expect(layer.children[i]).toBe(kept[i]);
    }
  });

  it("leaves the rows of lines it keeps untouched", async () => {
    const old = ["a|b", "c|d", "e"].map(line);
    const fresh = reuse_rows(old, ["a|b", "c|dx", "e"].map(line));
    const layer = layer_of(old);
    const first = layer.children[0].innerHTML;
    const observer = new MutationObserver(() => {});
    observer.observe(layer.children[0], { subtree: true, childList: true, attributes: true, characterData: true });
    observer.observe(layer.children[2], { subtree: true, childList: true, attributes: true, characterData: true });
    patch_rows(layer, old, fresh);
    expect(observer.takeRecords()).toEqual([]);
    expect(layer.children[0].innerHTML).toBe(first);
  });

  it("follows a run of colourings, each patched from the one before", () => {
    const texts = [["a|b;"], ["a|~b;|x"], ["a|b;|xy", ""], ["a|b;|xy", "", "q"], ["a|b", "q"], []];
    let shown: HighlightedLine[] = [];
    const layer = layer_of(shown);
    for (const t of texts) {
      const next = reuse_rows(shown, t.map(line));
      patch_rows(layer, shown, next);
      shown = next;
      expect(layer.innerHTML).toBe(layer_of(t.map(line)).innerHTML);
    }
  });

  it.each([
    ["the first colouring of a long text", [], ["a|b", "c", "d|~e", "f", "g", "h", "i"]],
    ["another font's text over this one's", ["x|y", "z", "w"], ["a|b", "c", "d|~e", "f", "g"]],
    ["a long text replaced by a short one", ["a", "b", "c", "d", "e", "f"], ["q|r"]],
    ["lines inserted between kept ones", ["a", "z"], ["a", "1", "2", "3", "4", "5", "z"]],
    ["nothing left", ["a", "b", "c"], []],
  ])("%s, a few rows at a time, ends with every row and shows a true state after each slice", (_n, before, after) => {
    const old = before.map(line);
    const fresh = reuse_rows(old, after.map(line));
    const layer = layer_of(old);
    let shown: readonly HighlightedLine[] = old;
    for (let slices = 0; shown !== fresh; slices++) {
      expect(slices).toBeLessThan(10);
      const before_slice = layer.children.length;
      shown = patch_rows(layer, shown, fresh, 2);
      expect(layer.innerHTML).toBe(layer_of(shown as HighlightedLine[]).innerHTML);
      expect(Math.abs(layer.children.length - before_slice)).toBeLessThanOrEqual(Math.max(2, before.length));
    }
    expect(layer.innerHTML).toBe(layer_of(after.map(line)).innerHTML);
  });
});
