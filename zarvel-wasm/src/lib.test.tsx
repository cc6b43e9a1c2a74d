import { render } from "solid-js/web";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { EVENTS } from "./protocol";
import { App } from "./lib";
import { install_fake_bridge, remove_bridge, type FakeBridge } from "./test_bridge";
import { start_test_harfbuzz } from "./utils/test_harfbuzz";

let dispose: () => void;
let bridge: FakeBridge;

const $ = <T extends Element = HTMLElement>(selector: string) => document.querySelector<T>(selector);
const $$ = (selector: string) => Array.from(document.querySelectorAll<HTMLElement>(selector));
const template = () => $(".content-panes")!.style.getPropertyValue("grid-template-columns");
const button = (text: string) => $$("button").find((b) => b.textContent === text);
const mouse = (target: EventTarget, type: string, clientX = 0) =>
  target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX }));

beforeAll(() => start_test_harfbuzz());

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  localStorage.clear();
  document.documentElement.classList.remove("dark");
  window.matchMedia = ((query: string) => ({ matches: false, media: query })) as typeof window.matchMedia;
  bridge = install_fake_bridge();
  dispose = render(() => <App />, document.body);
});
afterEach(() => {
  dispose();
  remove_bridge();
  vi.restoreAllMocks();
});

describe("page shell", () => {
  it("starts with the toolbar, three panes and no font line, toast or dialog", () => {
    expect($(".brand")!.textContent).toBe("ZARVEL - OpenType Feature Editor");
    expect($$(".toolbar > button").map((b) => b.textContent)).toEqual(["About ZARVEL", ""]);
    expect($(".font-info-display")).toBeNull();
    expect($(".error-toast")).toBeNull();
    expect($(".modal-overlay")).toBeNull();
    expect($$(".feature-tree-panel .pane-title, .preview-pane .pane-title").map((t) => t.textContent)).toEqual([
      "FEATURES", "Compiled Glyphs", "PREVIEW", "Features",
    ]);
    expect(template()).toBe("260px 4px 1fr 4px 320px");
    expect($(".content-panes")!.getAttribute("style")).toBe(
      "display: grid; height: calc(100vh - 64px); width: 100vw; grid-template-columns: 260px 4px 1fr 4px 320px;",
    );
  });

  it("collapses and restores each side", () => {
    const [left_handle, right_handle] = $$(".drag-handle");
    button("X")!.click();
    expect(template()).toBe("1fr 4px 320px");
    expect($(".feature-tree-panel")!.style.display).toBe("none");
    expect(left_handle.style.display).toBe("none");
    button("x")!.click();
    expect(template()).toBe("1fr");
    expect(right_handle.style.display).toBe("none");
    expect(button("»")).toBeDefined();
    expect(button("«")).toBeDefined();
    button("»")!.click();
    expect(template()).toBe("260px 4px 1fr");
    expect(button("»")).toBeUndefined();
    expect($(".feature-tree-panel")!.style.display).toBe("flex");
    expect(left_handle.style.display).toBe("block");
  });

  it("follows the pointer while a handle is dragged, without bounds", () => {
    const [left_handle, right_handle] = $$(".drag-handle");
    Object.defineProperty(window, "innerWidth", { value: 1200, configurable: true });
    mouse(left_handle, "mousedown");
    mouse(window, "mousemove", 500);
    expect(template()).toBe("500px 4px 1fr 4px 320px");
    mouse(window, "mouseup");
    mouse(window, "mousemove", 700);
    expect(template()).toBe("500px 4px 1fr 4px 320px");
    mouse(right_handle, "mousedown");
    mouse(window, "mousemove", 900);
    expect(template()).toBe("500px 4px 1fr 4px 300px");
    mouse(window, "mousemove", 1300);
    expect(template()).toBe("500px 4px 1fr 4px -100px");
  });

  it("shows the font line and the error toast after font-loaded", () => {
    bridge.deliver(EVENTS.font_loaded, {
      payload: {
        path: "/p", familyname: "Sample", stylename: "Bold", glyphcount: 0, glyphnames: [],
        languagesystems: [], features: [], lookups: [], feacontent: "x", feaerror: "Parse error: bad",
      },
    });
    expect($(".font-info-text")!.textContent).toBe("Sample - Bold");
    expect($(".error-toast")!.textContent).toBe("Compilation Error Parse error: bad");
    expect($(".error-toast > div")!.textContent).toBe("Compilation Error ");
  });

  it("flips the theme class, the stored value and the icon", () => {
    const theme_button = $<HTMLButtonElement>('button[title="Toggle Dark Mode"]')!;
    const moon = theme_button.querySelector("path")!.getAttribute("d");
    expect(localStorage.getItem("theme")).toBe("light");
    theme_button.click();
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    expect(localStorage.getItem("theme")).toBe("dark");
    expect(theme_button.querySelector("path")!.getAttribute("d")).not.toBe(moon);
    theme_button.click();
    expect(document.documentElement.classList.contains("dark")).toBe(false);
    expect(theme_button.querySelector("path")!.getAttribute("d")).toBe(moon);
  });

  it("opens the About dialog once per press and closes it with its button only", () => {
    button("About ZARVEL")!.click();
    expect($$(".modal-overlay")).toHaveLength(1);
    expect($(".modal-body img")!.getAttribute("style")).toBe(
      "width: 64px; height: 64px; margin: 0 auto 1rem auto; display: block;",
    );
    expect($$(".feature-list li")).toHaveLength(5);
    $(".modal-overlay")!.click();
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect($$(".modal-overlay")).toHaveLength(1);
    button("Close")!.click();
    expect($(".modal-overlay")).toBeNull();
    button("About ZARVEL")!.click();
    expect($$(".modal-overlay")).toHaveLength(1);
  });

  it("removes its window listeners when the page goes", () => {
    dispose();
    const added = vi.spyOn(window, "addEventListener");
    const removed = vi.spyOn(window, "removeEventListener");
    dispose = render(() => <App />, document.body);
    const drag_listeners = () => added.mock.calls.filter(([type]) => type === "mousemove" || type === "mouseup");
    expect(drag_listeners()).toHaveLength(4);
    dispose();
    for (const [type, listener] of drag_listeners()) {
      expect(removed).toHaveBeenCalledWith(type, listener);
    }
    dispose = () => {};
  });
});
