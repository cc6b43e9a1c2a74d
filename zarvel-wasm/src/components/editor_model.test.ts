import { createRoot } from "solid-js";
import { afterEach, describe, expect, it } from "vitest";

import type { BoundFunction } from "../bridge";
import type { HighlightedLine } from "../commands";
import type { FontInfo } from "../font_info";
import { create_editor_model, type EditorModel } from "./editor_model";

// A native side whose answers are held until the test releases them, in any order.
function held_bridge() {
  const calls: { command: string; content: string; load?: number; answer: (value: unknown) => void }[] = [];
  const bound: BoundFunction = {
    receiver: null,
    fn: (command, args) =>
      new Promise((resolve) => {
        const { content, load } = args as { content: string; load?: number };
        calls.push({ command: command as string, content, load, answer: resolve });
      }),
  };
  const highlight_calls = () => calls.filter((c) => c.command === "highlight_fea");
  return { bound, calls, highlight_calls };
}

const colour = (text: string): HighlightedLine[] => text.split("\n").map((l) => [["rgb(1, 2, 3)", l]]);
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let dispose = () => {};
afterEach(() => dispose());

// The page's answerers, as the bridge's core.answer keeps them.
function answer_registry() {
  const answerers = new Map<string, () => unknown>();
  const bound: BoundFunction = {
    receiver: null,
    fn: (name, handler) => {
      answerers.set(name as string, handler as () => unknown);
      return () => answerers.delete(name as string);
    },
  };
  const ask = () => answerers.get("editor-text")?.();
  return { bound, answerers, ask };
}

function make(box?: HTMLTextAreaElement) {
  const bridge = held_bridge();
  const registry = answer_registry();
  const frames: (() => void)[] = [];
  const model = createRoot((d) => {
    dispose = d;
    return create_editor_model({
      text_box: () => box, next_frame: (run) => frames.push(run), invoke: () => bridge.bound, answer: registry.bound,
    });
  });
  const run_frames = () => frames.splice(0).forEach((run) => run());
  return { model, bridge, run_frames, registry };
}

function type(model: EditorModel, text: string, box?: HTMLTextAreaElement) {
  if (box) {
    box.value = text;
    box.setSelectionRange(text.length, text.length);
  }
  model.on_editor_input(text);
}

function font(path: string, feacontent: string | null, load = 1): FontInfo {
  return {
    path, familyname: "F", stylename: "R", glyphcount: 0, glyphnames: [],
    languagesystems: [], features: [], lookups: [], feacontent, feaerror: null, load,
  };
}

describe("editor history", () => {
  it("keeps the first keystroke's text as the oldest state Undo reaches", () => {
    const { model, run_frames } = make();
    type(model, "a");
    expect(model.state.history()).toHaveLength(1);
    expect(model.can_undo()).toBe(false);
    type(model, "ab");
    expect(model.can_undo()).toBe(true);
    model.undo();
    run_frames();
    expect(model.state.content()).toBe("a");
    model.undo();
    expect(model.state.content()).toBe("a");
  });

  it("appends nothing for an unchanged text but still empties the redo stack", () => {
    const { model, run_frames } = make();
    type(model, "a");
    type(model, "ab");
    model.undo();
    run_frames();
    expect(model.can_redo()).toBe(true);
    type(model, "a");
    expect(model.state.history().map((s) => s.text)).toEqual(["a"]);
    expect(model.can_redo()).toBe(false);
  });

  it("holds the last 100 snapshots after 101 edits", () => {
    const { model } = make();
    for (let i = 1; i <= 101; i++) type(model, "x".repeat(i));
    const history = model.state.history();
    expect(history).toHaveLength(100);
    expect(history[0].text).toBe("xx");
    expect(history[99].text).toBe("x".repeat(101));
  });

  it("redoes two undos in order, each with its stored selection", () => {
    const box = document.createElement("textarea");
    document.body.appendChild(box);
    const { model, run_frames } = make(box);
    for (const text of ["one", "one two", "one two three"]) type(model, text, box);
    model.undo();
    run_frames();
    model.undo();
    run_frames();
    expect(model.state.content()).toBe("one");
    model.redo();
    run_frames();
    expect([model.state.content(), box.selectionStart, box.selectionEnd]).toEqual(["one two", 7, 7]);
    model.redo();
    run_frames();
    expect([model.state.content(), box.selectionStart, box.selectionEnd]).toEqual(["one two three", 13, 13]);
    expect(model.can_redo()).toBe(false);
    box.remove();
  });

  it("records nothing while a snapshot is being applied, until the next frame", () => {
    const { model, run_frames } = make();
    type(model, "a");
    type(model, "ab");
    model.undo();
    type(model, "abc");
    expect(model.state.history().map((s) => s.text)).toEqual(["a"]);
    run_frames();
    expect(model.state.applying_snapshot()).toBe(false);
    type(model, "abcd");
    expect(model.state.history().map((s) => s.text)).toEqual(["a", "abcd"]);
  });

  it("takes selection 0 and 0 without a text box", () => {
    const { model } = make();
    type(model, "a");
    expect(model.state.history()[0]).toEqual({ text: "a", selection_start: 0, selection_end: 0 });
  });
});

describe("loading a font's feature text", () => {
  it("replaces text, history and redo stack, and sends the text on", () => {
    const { model, bridge, run_frames } = make();
    type(model, "old");
    type(model, "older");
    model.undo();
    run_frames();
    model.load_fea_from_font_info(font("/a.ufo", "feature liga {} liga;\n"));
    expect(model.state.content()).toBe("feature liga {} liga;\n");
    expect(model.state.history()).toEqual([{ text: "feature liga {} liga;\n", selection_start: 0, selection_end: 0 }]);
    expect(model.can_redo()).toBe(false);
    expect(model.state.status_text()).toBe("Loaded FEA content");
    expect(bridge.calls.slice(-2).map((c) => [c.command, c.content])).toEqual([
      ["update_fea_content", "feature liga {} liga;\n"],
      ["highlight_fea", "feature liga {} liga;\n"],
    ]);
  });

  it.each([
    ["a reload of the same font keeps the text", "/a.ufo", "typed", ["loaded", "typed"]],
    ["another font empties text and history", "/b.ufo", "", [""]],
  ])("without a feature file: %s, and sends nothing", (_name, path, text, history) => {
    const { model, bridge } = make();
    model.load_fea_from_font_info(font("/a.ufo", "loaded"));
    type(model, "typed");
    const sent = bridge.calls.length;
    model.load_fea_from_font_info(font(path, null));
    expect(model.state.content()).toBe(text);
    expect(model.state.history().map((s) => s.text)).toEqual(history);
    expect(bridge.calls.length).toBe(sent);
  });

  it("shows no stale colouring for another font without a feature file", async () => {
    const { model, bridge } = make();
    model.load_fea_from_font_info(font("/a.ufo", "loaded"));
    model.load_fea_from_font_info(font("/b.ufo", null));
    bridge.highlight_calls()[0].answer(colour("loaded"));
    await flush();
    expect(model.state.highlighted_lines()).toEqual([]);
  });
});

describe("the text handed to the native side", () => {
  it("is the text the editor holds when asked, and stops with the editor", () => {
    const { model, registry } = make();
    type(model, "a");
    type(model, "ab");
    expect(registry.ask()).toEqual({ content: "ab", load: 0 });
    model.undo();
    expect(registry.ask()).toEqual({ content: "a", load: 0 });
    dispose();
    expect(registry.answerers.size).toBe(0);
  });

  it.each([
    ["nothing was asked yet", false, "typed", "saved"],
    ["nothing was typed since the text was handed over", true, "", "saved"],
    ["the user typed since the text was handed over", true, " and more", "loaded and more"],
  ])("a reload of the same font when %s", (_name, asked, typed_after, shown) => {
    const { model, registry, bridge } = make();
    model.load_fea_from_font_info(font("/a.ufo", "loaded"));
    if (asked) registry.ask();
    else type(model, "loaded typed");
    if (typed_after) type(model, "loaded" + typed_after);
    model.load_fea_from_font_info(font("/a.ufo", "saved"));
    expect(model.state.content()).toBe(shown);
    // Either way the native side hears the text the editor now shows.
    expect(bridge.calls.filter((c) => c.command === "update_fea_content").at(-1)?.content).toBe(shown);
  });

  // The native side takes a text only for its current load: every text names the load of the
  // font it was typed into, also when a reload keeps the typed text or a font has no feature file.
  it.each([
    ["another font", font("/b.ufo", "other", 4), "other"],
    ["a reload of the same font that keeps the keys typed meanwhile", font("/a.ufo", "saved", 4), "loaded, typed"],
    ["another font without a feature file", font("/b.ufo", null, 4), ""],
    ["a reload of the same font without a feature file", font("/a.ufo", null, 4), "loaded, typed"],
  ])("names the load with each text it sends after %s", (_name, next, shown) => {
    const { model, registry, bridge } = make();
    const pushed = () => bridge.calls.filter((c) => c.command === "update_fea_content").map((c) => [c.content, c.load]);
    model.load_fea_from_font_info(font("/a.ufo", "loaded", 3));
    expect(registry.ask()).toEqual({ content: "loaded", load: 3 });
    type(model, "loaded, typed");
    expect(pushed()).toEqual([["loaded", 3], ["loaded, typed", 3]]);
    model.load_fea_from_font_info(next);
    expect(registry.ask()).toEqual({ content: shown, load: 4 });
    type(model, shown + "!");
    expect(pushed().at(-1)).toEqual([shown + "!", 4]);
  });

  it("never keeps typed text when another font is opened", () => {
    const { model, registry } = make();
    model.load_fea_from_font_info(font("/a.ufo", "loaded"));
    registry.ask();
    type(model, "loaded, typed late");
    model.load_fea_from_font_info(font("/b.ufo", "other"));
    expect(model.state.content()).toBe("other");
  });
});

describe("colour answers arriving out of order", () => {
  it.each([
    ["in order", [0, 1, 2], "abc"],
    ["newest first", [2, 1, 0], "abc"],
    ["middle first", [1, 2, 0], "abc"],
    ["oldest last after the newest", [1, 0, 2], "abc"],
  ])("%s: the layer ends with the newest text", async (_name, order, newest) => {
    const { model, bridge } = make();
    for (const text of ["a", "ab", "abc"]) type(model, text);
    const held = bridge.highlight_calls();
    const shown: string[] = [];
    for (const index of order) {
      held[index].answer(colour(held[index].content));
      await flush();
      shown.push(model.state.highlighted_lines()[0]?.[0][1] ?? "");
    }
    expect(shown.at(-1)).toBe(newest);
    // Once a text is shown, no older one replaces it.
    const ages = shown.filter(Boolean).map((text) => text.length);
    expect(ages).toEqual([...ages].sort((a, b) => a - b));
  });

  it("keeps the last colouring when a sync fails or answers the wrong shape", async () => {
    const { model, bridge } = make();
    type(model, "a");
    type(model, "ab");
    type(model, "abc");
    const held = bridge.highlight_calls();
    held[0].answer(colour("a"));
    await flush();
    held[1].answer({ not: "lines" });
    held[2].answer([["bad"]]);
    await flush();
    expect(model.state.highlighted_lines()).toEqual(colour("a"));
  });
});
