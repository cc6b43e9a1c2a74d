import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { start_test_harfbuzz, test_font } from "../utils/test_harfbuzz";
import { CompiledGlyphViewer, EMPTY_GRID_TEXT } from "./glyph_viewer";

beforeAll(() => start_test_harfbuzz());

let dispose = () => {};
afterEach(() => dispose());

function mount() {
  const [compiled_font, set_compiled_font] = createSignal<Uint8Array | undefined>(undefined);
  const root = document.createElement("div");
  dispose = render(() => <CompiledGlyphViewer compiled_font={compiled_font} />, root);
  const cards = () => Array.from(root.querySelectorAll(".glyph-card"));
  return { root, set_compiled_font, cards };
}

const card_text = (card: Element) => Array.from(card.querySelectorAll("span")).map((s) => s.textContent);

describe("CompiledGlyphViewer", () => {
  it("shows the empty text before any font and for bytes that are no font", () => {
    const { root, set_compiled_font } = mount();
    expect(root.innerHTML).toBe(`<div class="glyph-viewer-container p-4"><div class="text-gray-400">${EMPTY_GRID_TEXT}</div></div>`);
    set_compiled_font(new Uint8Array([1, 2, 3, 4]));
    expect(root.textContent).toBe(EMPTY_GRID_TEXT);
  });

  it("shows one card per glyph in index order, sharing the head table's view box", () => {
    const { root, set_compiled_font, cards } = mount();
    set_compiled_font(test_font("tiny.ttf"));
    expect(root.querySelector(".grid")!.className).toBe("grid grid-cols-[repeat(auto-fill,minmax(100px,1fr))] gap-4");
    expect(cards().map(card_text)).toEqual(
      [".notdef", "space", "A", "V", "f", "i", "f_i", "o"].map((name, i) => [name, `#${i}`]),
    );
    const svgs = root.querySelectorAll("svg");
    for (const svg of svgs) {
      expect(svg.namespaceURI).toBe("http://www.w3.org/2000/svg");
      expect(svg.getAttribute("viewBox")).toBe("0 0 600 700");
      expect(svg.getAttribute("style")).toBe("transform: scale(1, -1);");
    }
    const a = svgs[2].querySelector("path")!;
    expect([a.getAttribute("d"), a.getAttribute("fill")]).toEqual(["M 0 0 L 300 700 L 600 0 L 0 0 Z ", "currentColor"]);
    expect(svgs[1].querySelector("path")!.getAttribute("d")).toBe("");
  });

  it("leaves the grid untouched when the same font arrives again", async () => {
    const { root, set_compiled_font, cards } = mount();
    set_compiled_font(test_font("tiny.ttf"));
    const before = cards();
    // the grid's readers hear of a new list only when the memo changes
    const notified = () => performance.getEntriesByName("glyph-grid-built").length;
    const notices = notified();
    const changes = vi.fn();
    const observer = new MutationObserver(changes);
    observer.observe(root, { subtree: true, childList: true, attributes: true, characterData: true });
    // equal bytes in a new array, then another byte list with the same glyphs (head's modified date differs)
    set_compiled_font(test_font("tiny.ttf"));
    const redated = test_font("tiny.ttf");
    const head = find_table(redated, "head");
    redated[head + 28 + 7] ^= 1;
    set_compiled_font(redated);
    await Promise.resolve();
    const pending = observer.takeRecords();
    observer.disconnect();
    expect(pending).toEqual([]);
    expect(changes).not.toHaveBeenCalled();
    expect(notified()).toBe(notices);
    expect(cards()).toEqual(before);
    expect(cards().every((card, i) => card === before[i])).toBe(true);
  });

  it("updates the cards of a changed font", () => {
    const { set_compiled_font, cards } = mount();
    set_compiled_font(test_font("tiny.ttf"));
    set_compiled_font(test_font("unnamed.ttf"));
    expect(cards().map((card) => card_text(card)[0])).toEqual(["gid0", "gid1", "gid2", "gid3", "gid4", "gid5", "gid6", "gid7"]);
  });
});

function find_table(font: Uint8Array, tag: string): number {
  const view = new DataView(font.buffer, font.byteOffset);
  const count = view.getUint16(4);
  for (let i = 0; i < count; i++) {
    const record = 12 + 16 * i;
    if (String.fromCharCode(...font.slice(record, record + 4)) === tag) return view.getUint32(record + 8);
  }
  throw new Error(`no ${tag} table`);
}
