import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, describe, expect, it } from "vitest";

import type { FontInfo, LookupInfo } from "../font_info";
import { test_font_info } from "../test_font_info";
import { FeatureTree } from "./feature_tree";

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  dispose = undefined;
  document.body.replaceChildren();
});

const lookup = (name: string, statementcount: number, isGhost = false): LookupInfo => ({ name, statementcount, isGhost });

const font = test_font_info;

const LIGA = { name: "liga", statementcount: 2, lookups: [lookup("ligs", 3), lookup("missing", 0, true)] };
const WITH_SYSTEMS = font({
  languagesystems: [
    { script: "DFLT", language: "dflt", features: [LIGA] },
    { script: "latn", language: "TRK ", features: [] },
  ],
  features: [LIGA],
  lookups: [lookup("ligs", 3), lookup("kerning", 12)],
});

function mount(initial?: FontInfo) {
  const [font_info, set_font_info] = createSignal<FontInfo | undefined>(initial);
  dispose = render(() => <FeatureTree font_info={font_info} />, document.body);
  return set_font_info;
}

const $$ = (selector: string) => Array.from(document.body.querySelectorAll<HTMLElement>(selector));
const texts = (selector: string) => $$(selector).map((e) => e.textContent);

describe("FeatureTree", () => {
  it("asks for a font before one is loaded", () => {
    mount();
    expect(Array.from(document.body.children, (e) => [e.tagName, e.textContent])).toEqual([
      ["H3", "Feature Hierarchy"],
      ["P", "Load a UFO font to see hierarchy..."],
    ]);
  });

  it("shows language systems, their features and lookups, then the global definitions", () => {
    mount(WITH_SYSTEMS);
    const tree = document.body.querySelector(".feature-tree")!;
    expect(Array.from(tree.children, (e) => e.tagName)).toEqual(["DETAILS", "DETAILS", "DETAILS"]);
    expect(texts(".feature-tree > details > summary")).toEqual([
      "📁 Script: DFLT (dflt)",
      "📁 Script: latn (TRK )",
      "Global Definitions (2)",
    ]);
    expect(texts(".feature-tree details details > summary")).toEqual(["├─ feature liga (2 lookups)"]);
    const rows = $$(".feature-tree details details > div > div");
    expect(rows.map((row) => row.getAttribute("style"))).toEqual([
      "display: flex; align-items: center; gap: 8px; margin-bottom: 4px;",
      "display: flex; align-items: center; gap: 8px; margin-bottom: 4px;",
    ]);
    expect(rows.map((row) => Array.from(row.children, (e) => e.textContent))).toEqual([
      ["└─ lookup ligs (3 rules)", "✓"],
      ["└─ lookup missing (0 rules)", "Create Now"],
    ]);
    expect(rows[0].children[1].getAttribute("style")).toBe("color: green; font-weight: bold;");
    const create = rows[1].querySelector("button")!;
    expect([create.className, create.getAttribute("style")]).toEqual([
      "ghost-btn",
      "font-size: 0.8em; padding: 2px 6px; cursor: pointer;",
    ]);
    for (const group of $$(".feature-tree details > div")) expect(group.getAttribute("style")).toBe("margin-left: 20px;");
    const globals = $$(".feature-tree > details:last-child > div > div");
    expect(globals.map((e) => [e.textContent, e.getAttribute("style")])).toEqual([
      ["• ligs (3 rules)", "color: #666;"],
      ["• kerning (12 rules)", "color: #666;"],
    ]);
    expect($$("details").every((d) => !(d as HTMLDetailsElement).open)).toBe(true);
  });

  it.each([
    ["no language systems and no lookups", font(), ["Global Definitions (0)"]],
    ["top-level lookups only", font({ lookups: [lookup("a", 1)] }), ["Global Definitions (1)"]],
  ])("with %s shows only the global group", (_case, info, summaries) => {
    mount(info);
    expect(texts(".feature-tree > details > summary")).toEqual(summaries);
  });

  it("changes nothing when Create Now is clicked", () => {
    mount(WITH_SYSTEMS);
    const before = document.body.innerHTML;
    $$("button.ghost-btn")[0].click();
    expect(document.body.innerHTML).toBe(before);
  });

  it("is rebuilt collapsed on every load, also of the same font", () => {
    const set_font_info = mount(WITH_SYSTEMS);
    for (const details of $$("details")) (details as HTMLDetailsElement).open = true;
    set_font_info({ ...WITH_SYSTEMS });
    expect($$("details")).toHaveLength(4);
    expect($$("details").every((d) => !(d as HTMLDetailsElement).open)).toBe(true);
    set_font_info(font({ lookups: [lookup("b", 2)] }));
    expect(texts("summary")).toEqual(["Global Definitions (1)"]);
  });
});
