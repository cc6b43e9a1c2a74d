import { createRoot } from "solid-js";
import { describe, expect, it } from "vitest";

import { create_row_window, ROW_HEIGHT, window_for, window_rules } from "./row_window";

describe("window_for", () => {
  // A view of 480 px shows 21 rows: 21 more are laid out on either side.
  it.each([
    ["at the top, none above", 0, 480, undefined, { first: 0, end: 42 }],
    ["centred on a view far down", 16 + 1000 * ROW_HEIGHT, 480, undefined, { first: 979, end: 1042 }],
    ["before the layer has a size", 0, 0, undefined, { first: 0, end: 80 }],
  ])("%s", (_name, top, height, current, expected) => {
    expect(window_for(top, height, current)).toEqual(expected);
  });

  it("keeps the window while the view stays half its margin inside it, and moves it beyond", () => {
    const at = (row: number) => 16 + row * ROW_HEIGHT;
    const current = window_for(at(1000), 480, undefined);
    expect(window_for(at(1010), 480, current)).toBe(current);
    expect(window_for(at(990), 480, current)).toBe(current);
    expect(window_for(at(1011), 480, current)).toEqual({ first: 990, end: 1053 });
    expect(window_for(at(989), 480, current)).toEqual({ first: 968, end: 1031 });
  });

  it("a taller view widens the window", () => {
    const current = window_for(0, 480, undefined);
    expect(window_for(0, 960, current)).toEqual({ first: 0, end: 82 });
  });
});

describe("the window's stylesheet", () => {
  it("shows the window's rows by position and gives the first the height of those above", () => {
    expect(window_rules({ first: 958, end: 1063 })).toBe(
      '.editor-container [aria-hidden="true"] > .h-6 { display: none; }\n' +
        '.editor-container [aria-hidden="true"] > .h-6:nth-child(n+959):nth-child(-n+1063) { display: flex; }\n' +
        `.editor-container [aria-hidden="true"] > .h-6:nth-child(959) { margin-top: ${958 * 24}px; }`,
    );
  });

  it("is in the document while the editor is, and names the last row laid out", () => {
    const layer = document.createElement("div");
    const rows = (count: number) => {
      layer.replaceChildren(...Array.from({ length: count }, () => document.createElement("div")));
    };
    createRoot((dispose) => {
      const window = create_row_window();
      const sheet = () => Array.from(document.head.querySelectorAll("style")).map((s) => s.textContent).join("");
      expect(sheet()).toContain(":nth-child(n+1):nth-child(-n+80)");
      rows(50);
      expect(window.last_shown(layer)).toBe(layer.children[49]);
      rows(5000);
      expect(window.last_shown(layer)).toBe(layer.children[79]);
      expect(window.follow(16 + 3000 * ROW_HEIGHT, 480)).toBe(true);
      expect(window.follow(16 + 3001 * ROW_HEIGHT, 480)).toBe(false);
      expect(sheet()).toContain(":nth-child(n+2980):nth-child(-n+3042)");
      expect(window.last_shown(layer)).toBe(layer.children[3041]);
      rows(2000);
      expect(window.last_shown(layer)).toBeNull();
      dispose();
      expect(sheet()).not.toContain("nth-child");
    });
  });
});
