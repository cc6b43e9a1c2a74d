import { createRoot, createSignal } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { earlier_compile_waiting } from "./compile_ledger";
import { compile_and_preview, EMPTY_PAYLOAD_TEXT, listen_compile_requested, listen_font_loaded, on_font_loaded } from "./events";
import { FatalError } from "./fatal";
import type { FontInfo } from "./font_info";
import { EVENTS } from "./protocol";
import { install_fake_bridge, remove_bridge } from "./test_bridge";

const font_payload = (overrides: Record<string, unknown> = {}) => ({
  path: "/p/Sample.ufo",
  familyname: "Sample",
  stylename: "Bold",
  glyphcount: 0,
  glyphnames: [],
  languagesystems: [],
  features: [],
  lookups: [],
  feacontent: "languagesystem DFLT dflt;",
  feaerror: null,
  load: 1,
  ...overrides,
});

function page_state() {
  return createRoot(() => {
    const [font_info, set_font_info] = createSignal<FontInfo | undefined>();
    const [error_message, set_error_message] = createSignal<string | undefined>();
    const [compiled_font, set_compiled_font] = createSignal<Uint8Array | undefined>();
    const [font_epoch, set_font_epoch] = createSignal(0);
    return {
      font_info, set_font_info,
      error_message, set_error_message,
      compiled_font, set_compiled_font,
      font_epoch, set_font_epoch,
    };
  });
}

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  remove_bridge();
  vi.restoreAllMocks();
});

describe("font-loaded", () => {
  async function loaded() {
    const bridge = install_fake_bridge();
    const state = page_state();
    await listen_font_loaded(state);
    return { bridge, state, deliver: (e: unknown) => bridge.deliver(EVENTS.font_loaded, e) };
  }

  it("stores the record and shows the parse error text unchanged", async () => {
    const { state, deliver } = await loaded();
    deliver({ payload: font_payload({ feaerror: "Parse error: line 1" }) });
    expect(state.error_message()).toBe("Parse error: line 1");
    expect(state.font_info()?.familyname).toBe("Sample");
    expect(console.error).toHaveBeenCalledWith("FEA Error detected: Parse error: line 1");
  });

  it("keeps the old record when a payload does not decode", async () => {
    const { state, deliver } = await loaded();
    deliver({ payload: font_payload() });
    const { glyphnames: _, ...broken } = font_payload({ familyname: "Other" });
    deliver({ payload: broken });
    expect(state.font_info()?.familyname).toBe("Sample");
    expect(state.error_message()).toMatch(/^Frontend Deserialization Error: .*missing field `glyphnames`/);
  });

  it("treats a null payload as undecodable, an unreadable one as empty", async () => {
    const { state, deliver } = await loaded();
    deliver({ payload: null });
    expect(state.error_message()).toMatch(/^Frontend Deserialization Error: /);
    deliver(null);
    expect(state.error_message()).toBe(EMPTY_PAYLOAD_TEXT);
    expect(state.font_info()).toBeUndefined();
  });

  // Two loads ending at once may send their summaries the other way round: the page keeps the
  // later load, the one the native side keeps, whatever order they come in.
  it.each([
    ["in order", [1, 2], "/p/Second.ufo"],
    ["the earlier last", [2, 1], "/p/Second.ufo"],
    ["the same load twice, as an open sends it", [2, 2], "/p/Second.ufo"],
  ])("shows the latest load when summaries arrive %s", async (_name, loads, shown) => {
    const { state, deliver } = await loaded();
    for (const load of loads) {
      deliver({ payload: font_payload({ load, path: load === 1 ? "/p/First.ufo" : "/p/Second.ufo", feaerror: `e${load}` }) });
    }
    expect(state.font_info()?.path).toBe(shown);
    expect(state.font_info()?.load).toBe(2);
    expect(state.error_message()).toBe("e2");
  });

  it("clears an earlier error with the next good load", async () => {
    const { state, deliver } = await loaded();
    deliver({ payload: font_payload({ feaerror: "Parse error: x" }) });
    deliver({ payload: font_payload({ feacontent: undefined, feaerror: undefined }) });
    expect(state.error_message()).toBeUndefined();
    expect(state.font_info()?.feacontent).toBeNull();
  });

  it("shows an attach failure in the toast text", async () => {
    const bridge = install_fake_bridge();
    bridge.listen = () => {
      throw new Error("refused");
    };
    const state = page_state();
    await listen_font_loaded(state);
    expect(state.error_message()).toMatch(/font-loaded listener.*refused/);
  });

  it("stops with a fatal error that names a plain browser when the bridge is missing", async () => {
    await expect(listen_font_loaded(page_state())).rejects.toThrow(/plain browser/);
  });
});

describe("compile request", () => {
  const fontBytes = [0, 1, 0, 0];

  it("sends the loaded text, not later edits, and an empty text without a font", async () => {
    const bridge = install_fake_bridge(() => Promise.resolve({ fontBytes, features: [] }));
    const state = page_state();
    await compile_and_preview(state);
    state.set_font_info(font_payload() as FontInfo);
    await compile_and_preview(state);
    expect(bridge.invoked).toEqual([
      ["compileandpreview", { featureTree: { features: "" } }],
      ["compileandpreview", { featureTree: { features: "languagesystem DFLT dflt;" } }],
    ]);
  });

  it("stores the bytes before passing on the same result object", async () => {
    const result = { features: [{ enabled: true, table: "GSUB", tag: "liga" }], fontBytes };
    const bridge = install_fake_bridge(() => Promise.resolve(result));
    const state = page_state();
    let bytes_at_emit: Uint8Array | undefined;
    bridge.on_emit = () => (bytes_at_emit = state.compiled_font());
    await compile_and_preview(state);
    expect(bytes_at_emit).toEqual(new Uint8Array(fontBytes));
    expect(bridge.emitted).toEqual([[EVENTS.compile_preview_completed, result]]);
    expect(bridge.emitted[0][1]).toBe(result);
  });

  it("stores the font for the grid only after the next frame, which shows the preview, is painted", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const bridge = install_fake_bridge(() => Promise.resolve({ fontBytes, features: [] }));
    const state = page_state();
    const done = compile_and_preview(state);
    await vi.waitFor(() => expect(frames).toHaveLength(1));
    expect(state.compiled_font()).toBeUndefined();
    expect(bridge.emitted).toEqual([]);
    frames[0](0);
    await done;
    expect(state.compiled_font()).toEqual(new Uint8Array(fontBytes));
    expect(bridge.emitted).toHaveLength(1);
  });

  it.each([
    ["a value above 255", { fontBytes: [1, 256] }],
    ["no fontBytes", { features: [] }],
    ["null", null],
  ])("keeps the old font when the result holds %s, and still completes", async (_, result) => {
    const bridge = install_fake_bridge(() => Promise.resolve(result));
    const state = page_state();
    state.set_compiled_font(new Uint8Array([9]));
    await compile_and_preview(state);
    expect(state.compiled_font()).toEqual(new Uint8Array([9]));
    expect(bridge.emitted).toEqual([[EVENTS.compile_preview_completed, result]]);
  });

  it.each([
    ["rejects", () => Promise.reject("No UFO"), 'Compilation Error: JsValue("No UFO")'],
    [
      "throws",
      () => {
        throw new TypeError("gone");
      },
      "Invoke Failed: JsValue(TypeError: gone",
    ],
  ])("sends one failure text when the command %s", async (_, answer, text) => {
    const bridge = install_fake_bridge(answer);
    const state = page_state();
    state.set_compiled_font(new Uint8Array([9]));
    state.set_error_message(undefined);
    await compile_and_preview(state);
    expect(bridge.emitted).toHaveLength(1);
    expect(bridge.emitted[0][0]).toBe(EVENTS.compile_preview_completed);
    expect(String(bridge.emitted[0][1]).startsWith(text)).toBe(true);
    expect(state.compiled_font()).toEqual(new Uint8Array([9]));
    expect(state.error_message()).toBeUndefined();
  });

  it("stops without an event when the command answers no promise, and waits for no answer", async () => {
    const bridge = install_fake_bridge(() => ({ fontBytes }));
    const state = page_state();
    await expect(compile_and_preview(state)).rejects.toBeInstanceOf(FatalError);
    expect(bridge.emitted).toEqual([]);
    expect(earlier_compile_waiting(state, state.font_epoch() + 1)).toBe(false);
  });

  it("lets the last answer win when two requests overlap", async () => {
    const answers: ((v: unknown) => void)[] = [];
    const bridge = install_fake_bridge(() => new Promise((resolve) => answers.push(resolve)));
    const state = page_state();
    await listen_compile_requested(state, () => {});
    bridge.deliver(EVENTS.compile_preview_requested, {});
    bridge.deliver(EVENTS.compile_preview_requested, {});
    answers[1]({ fontBytes: [2] });
    answers[0]({ fontBytes: [1] });
    await vi.waitFor(() => expect(bridge.emitted).toHaveLength(2));
    expect(state.compiled_font()).toEqual(new Uint8Array([1]));
    expect(console.log).toHaveBeenCalledWith("COMPILE-PREVIEW REQUESTED!");
  });

  it("ignores an emit that throws", async () => {
    install_fake_bridge(() => Promise.resolve({ fontBytes }));
    const bridge = (window as unknown as { __ZARVEL__: { event: { emit: unknown } } }).__ZARVEL__;
    bridge.event.emit = () => {
      throw new Error("closed");
    };
    const state = page_state();
    await expect(compile_and_preview(state)).resolves.toBeUndefined();
    expect(state.compiled_font()).toEqual(new Uint8Array(fontBytes));
  });
});

describe("another font opened", () => {
  const compiled = new Uint8Array([7]);

  async function compiled_then_loaded(payloads: Record<string, unknown>[]) {
    const bridge = install_fake_bridge();
    const state = page_state();
    await listen_font_loaded(state);
    bridge.deliver(EVENTS.font_loaded, { payload: font_payload() });
    state.set_compiled_font(compiled);
    const epoch = state.font_epoch();
    for (const payload of payloads) bridge.deliver(EVENTS.font_loaded, { payload });
    return { state, emptied: state.font_epoch() !== epoch };
  }

  it.each([
    ["another folder", [font_payload({ path: "/p/Other.ufo" })], true],
    ["another folder with a parse error", [font_payload({ path: "/p/Other.ufo", feaerror: "Parse error" })], true],
    ["the same folder reloaded, twice as the menu sends it", [font_payload(), font_payload()], false],
    ["the same folder with a new text and names", [font_payload({ feacontent: "", familyname: "New" })], false],
    ["a payload that does not decode", [{ path: "/p/Other.ufo" }], false],
  ])("%s: the grid's font and the preview are emptied = %s", async (_, payloads, emptied) => {
    const { state, emptied: was_emptied } = await compiled_then_loaded(payloads);
    expect(was_emptied).toBe(emptied);
    expect(state.compiled_font()).toBe(emptied ? undefined : compiled);
  });

  function pending_compiles() {
    const answers: ((v: unknown) => void)[] = [];
    const bridge = install_fake_bridge(() => new Promise((resolve) => answers.push(resolve)));
    const state = page_state();
    state.set_font_info(font_payload() as FontInfo);
    const open_other = () => on_font_loaded(state, { payload: font_payload({ path: "/p/Other.ufo" }) });
    return { answers, bridge, state, open_other };
  }

  it("drops a compile of the previous font that answers after the open, leaving the preview empty", async () => {
    const { answers, bridge, state, open_other } = pending_compiles();
    const done = compile_and_preview(state);
    open_other();
    const epoch = state.font_epoch();
    expect(earlier_compile_waiting(state, epoch)).toBe(true);
    answers[0]({ fontBytes: [1] });
    await done;
    expect(state.compiled_font()).toBeUndefined();
    expect(bridge.emitted).toEqual([]);
    expect(state.font_epoch()).toBe(epoch);
    expect(earlier_compile_waiting(state, epoch)).toBe(false);
  });

  it("drops a failure of the previous font's compile without showing it", async () => {
    const answers: ((v: unknown) => void)[] = [];
    const bridge = install_fake_bridge(() => new Promise((_, reject) => answers.push(reject)));
    const state = page_state();
    const done = compile_and_preview(state);
    on_font_loaded(state, { payload: font_payload() });
    answers[0]("No UFO");
    await done;
    expect(bridge.emitted).toEqual([]);
  });

  it("keeps a compile of the new font that answers first, sending it once the old one answered", async () => {
    const { answers, bridge, state, open_other } = pending_compiles();
    const old_compile = compile_and_preview(state);
    open_other();
    const epoch = state.font_epoch();
    const new_compile = compile_and_preview(state);
    answers[1]({ fontBytes: [2] });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(bridge.emitted).toEqual([]);
    answers[0]({ fontBytes: [1] });
    await Promise.all([old_compile, new_compile]);
    expect(state.compiled_font()).toEqual(new Uint8Array([2]));
    expect(state.font_epoch()).toBe(epoch);
    expect(bridge.emitted).toEqual([[EVENTS.compile_preview_completed, { fontBytes: [2] }]]);
  });
});
