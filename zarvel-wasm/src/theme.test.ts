import { describe, expect, it } from "vitest";

import { applyTheme, initialIsDark } from "./theme";

function fakeWindow(options: { stored?: string | null; storageThrows?: boolean; prefersDark?: boolean | "throws" }) {
  const items = new Map<string, string>();
  if (options.stored != null) items.set("theme", options.stored);
  const storage = {
    getItem: (k: string) => {
      if (options.storageThrows) throw new Error("denied");
      return items.get(k) ?? null;
    },
    setItem: (k: string, v: string) => {
      if (options.storageThrows) throw new Error("denied");
      items.set(k, v);
    },
  };
  const root = document.createElement("html");
  const win = {
    localStorage: storage,
    document: { documentElement: root },
    matchMedia: (query: string) => {
      if (options.prefersDark === "throws") throw new Error("no media queries");
      return { matches: query === "(prefers-color-scheme: dark)" && options.prefersDark === true };
    },
  } as unknown as Window;
  return { win, items, root };
}

describe("initialIsDark", () => {
  it.each([
    ["stored dark, system light", { stored: "dark", prefersDark: false }, true],
    ["stored light, system dark", { stored: "light", prefersDark: true }, false],
    ["nothing stored, system dark", { stored: null, prefersDark: true }, true],
    ["nothing stored, system light", { stored: null, prefersDark: false }, false],
    ["another stored value, system dark", { stored: "blue", prefersDark: true }, true],
    ["unreadable storage, system dark", { storageThrows: true, prefersDark: true }, true],
    ["no media query", { stored: null, prefersDark: "throws" as const }, false],
  ])("%s", (_, options, expected) => {
    expect(initialIsDark(fakeWindow(options).win)).toBe(expected);
  });

  it("is light without a window", () => {
    expect(initialIsDark(undefined)).toBe(false);
  });
});

describe("applyTheme", () => {
  it("flips the root class and stores the choice", () => {
    const { win, items, root } = fakeWindow({});
    applyTheme(win, true);
    expect(root.classList.contains("dark")).toBe(true);
    expect(items.get("theme")).toBe("dark");
    applyTheme(win, false);
    expect(root.classList.contains("dark")).toBe(false);
    expect(items.get("theme")).toBe("light");
  });

  it("still sets the class when storage refuses", () => {
    const { win, root } = fakeWindow({ storageThrows: true });
    expect(() => applyTheme(win, true)).not.toThrow();
    expect(root.classList.contains("dark")).toBe(true);
  });
});
