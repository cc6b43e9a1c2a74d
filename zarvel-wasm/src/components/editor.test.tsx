import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FontInfo } from "../font_info";
import { install_fake_bridge, remove_bridge, type FakeBridge } from "../test_bridge";
import { Editor } from "./editor";
import { BASE_TEXT_STYLE } from "./editor_style";

const $ = <T extends Element = HTMLElement>(selector: string) => document.querySelector<T>(selector)!;
const $$ = (selector: string) => Array.from(document.querySelectorAll<HTMLElement>(selector));
const button = (title: string) => $<HTMLButtonElement>(`button[title="${title}"]`);
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let dispose: () => void;
let bridge: FakeBridge;
let set_font_info: (info: FontInfo | undefined) => void;

const sample: FontInfo = {
  path: "/fonts/Sample.ufo", familyname: "Sample", stylename: "Regular", glyphcount: 0, glyphnames: [],
  languagesystems: [], features: [], lookups: [], feacontent: "feature liga {\n} liga;\n", feaerror: null,
  load: 1,
};

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  bridge = install_fake_bridge((command, args) =>
    Promise.resolve(
      command === "highlight_fea"
        ? (args as { content: string }).content.split("\n").map((line) => [["rgb(180, 142, 173)", line]])
        : null,
    ),
  );
  dispose = render(() => {
    const [font_info, set] = createSignal<FontInfo | undefined>(undefined);
    set_font_info = set;
    return <Editor font_info={font_info} />;
  }, document.body);
});
afterEach(() => {
  dispose();
  remove_bridge();
  vi.restoreAllMocks();
});

describe("Editor", () => {
  it("draws its toolbar with ghost buttons until something can be done", () => {
    expect($$(".actions-container > *").map((e) => e.getAttribute("title") ?? e.className)).toEqual([
      "Undo", "Redo", "Toggle Syntax Highlighting", "divider", "Add Script", "Add Feature", "Add Lookup", "divider",
      "Validate", "Run Parser",
    ]);
    const state = (title: string) => [button(title).className, button(title).disabled];
    expect(state("Undo")).toEqual(["toolbar-ghost-btn", true]);
    expect(state("Add Lookup")).toEqual(["toolbar-ghost-btn", true]);
    expect(state("Validate")).toEqual(["btn-primary btn-icon", false]);
    expect(button("Run Parser").firstElementChild!.className).toBe("icon-white");
    expect($(".status-text").textContent).toBe("Status: Ready");
    expect($(".editor-container pre").textContent).toBe("1");
  });

  it("loads a font's text, colours it and enables the insertion buttons", async () => {
    set_font_info(sample);
    expect($<HTMLTextAreaElement>("textarea").value).toBe(sample.feacontent);
    expect($(".status-text").textContent).toBe("Status: Loaded FEA content");
    expect($(".editor-container pre").textContent).toBe("1\n2");
    expect(button("Add Script").className).toBe("btn-primary btn-icon");
    expect(bridge.invoked.map(([command]) => command)).toEqual(["update_fea_content", "highlight_fea"]);
    expect(bridge.invoked[0][1]).toEqual({ content: sample.feacontent, load: sample.load });
    await flush();
    const rows = $$('[aria-hidden="true"] > div');
    expect(rows.map((row) => row.textContent)).toEqual(["feature liga {", "} liga;", ""]);
    expect(rows[0].className).toBe("h-6 flex items-center");
    expect(rows[0].firstElementChild!.getAttribute("style")).toBe("color: rgb(180, 142, 173);");
  });

  it("sends each typed text on and enables Undo from the second edit", () => {
    const box = $<HTMLTextAreaElement>("textarea");
    for (const text of ["f", "fe"]) {
      box.value = text;
      box.dispatchEvent(new InputEvent("input", { bubbles: true }));
    }
    expect(bridge.invoked.slice(-2)).toEqual([
      ["update_fea_content", { content: "fe", load: 0 }],
      ["highlight_fea", { content: "fe" }],
    ]);
    expect(button("Undo").disabled).toBe(false);
    button("Undo").click();
    expect(box.value).toBe("f");
    expect(button("Redo").disabled).toBe(false);
  });

  it("shows the text box's own glyphs only while colouring is off", () => {
    const box = $("textarea");
    expect(box.getAttribute("style")).toBe(
      `${BASE_TEXT_STYLE} background-color: transparent !important; color: transparent !important;` +
        " -webkit-text-fill-color: transparent !important; caret-color: var(--text-main) !important;",
    );
    button("Toggle Syntax Highlighting").click();
    expect(box.getAttribute("style")).toContain(" color: var(--text-main) !important;");
    expect($('[aria-hidden="true"]').getAttribute("style")).toBe(BASE_TEXT_STYLE);
  });

  it("keeps the gutter and colour layer scrolled with the text box", () => {
    const box = $("textarea");
    box.scrollTop = 240;
    box.scrollLeft = 30;
    box.dispatchEvent(new Event("scroll"));
    expect($(".editor-container pre").parentElement!.scrollTop).toBe(240);
    expect([$('[aria-hidden="true"]').scrollTop, $('[aria-hidden="true"]').scrollLeft]).toEqual([240, 30]);
  });
});
