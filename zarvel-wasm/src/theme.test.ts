import { describe, expect, it } from "vitest";

import { apply_theme, initial_is_dark } from "./theme";

function fake_window(options: { stored?: string | null; storage_throws?: boolean; prefers_dark?: boolean | "throws" }) {
  const items = new Map<string, string>();
  if (options.stored != null) items.set("theme", options.stored);
  const storage = {
    getItem: (k: string) => {
      if (options.storage_throws) throw new Error("denied");
      return items.get(k) ?? null;
    },
    setItem: (k: string, v: string) => {
      if (options.storage_throws) throw new Error("denied");
      items.set(k, v);
    },
  };
  const root = document.createElement("html");
  const win = {
    localStorage: storage,
    document: { documentElement: root },
    matchMedia: (query: string) => {
      if (options.prefers_dark === "throws") throw new Error("no media queries");
      return { matches: query === "(prefers-color-scheme: dark)" && options.prefers_dark === true };
    },
  } as unknown as Window;
  return { win, items, root };
}

describe("initial_is_dark", () => {
  it.each([
    ["stored dark, system light", { stored: "dark", prefers_dark: false }, true],
    ["stored light, system dark", { stored: "light", prefers_dark: true }, false],
    ["nothing stored, system dark", { stored: null, prefers_dark: true }, true],
    ["nothing stored, system light", { stored: null, prefers_dark: false }, false],
    ["another stored value, system dark", { stored: "blue", prefers_dark: true }, true],
    ["unreadable storage, system dark", { storage_throws: true, prefers_dark: true }, true],
    ["no media query", { stored: null, prefers_dark: "throws" as const }, false],
  ])("%s", (_, options, expected) => {
    expect(initial_is_dark(fake_window(options).win)).toBe(expected);
  });

  it("is light without a window", () => {
    expect(initial_is_dark(undefined)).toBe(false);
  });
});

describe("apply_theme", () => {
  it("flips the root class and stores the choice", () => {
    const { win, items, root } = fake_window({});
    apply_theme(win, true);
    expect(root.classList.contains("dark")).toBe(true);
    expect(items.get("theme")).toBe("dark");
    apply_theme(win, false);
    expect(root.classList.contains("dark")).toBe(false);
    expect(items.get("theme")).toBe("light");
  });

  it("still sets the class when storage refuses", () => {
    const { win, root } = fake_window({ storage_throws: true });
    expect(() => apply_theme(win, true)).not.toThrow();
    expect(root.classList.contains("dark")).toBe(true);
  });
});
