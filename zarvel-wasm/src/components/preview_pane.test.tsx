import { render } from "solid-js/web";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { compile_and_preview, listen_font_loaded } from "../events";
import { EVENTS } from "../protocol";
import { create_page_store, type PageStore } from "../store";
import { install_fake_bridge, remove_bridge, type FakeBridge } from "../test_bridge";
import { test_font_info } from "../test_font_info";
import { install_recording_canvas } from "../utils/test_canvas";
import { start_test_harfbuzz, test_font } from "../utils/test_harfbuzz";
import { PreviewPane } from "./preview_pane";

beforeAll(() => start_test_harfbuzz());

const WAITING = "🔍 Waiting for font...";
const LOADED = "✅ Font Bytes Loaded";

// The results of the two fonts' compiles, told apart by their feature lists.
const result_of = (tag: string) => ({
  fontBytes: Array.from(test_font("tiny.ttf")),
  features: [{ tag, table: "GSUB", enabled: true }],
});
const A = result_of("aaaa");
const B = result_of("bbbb");

let bridge: FakeBridge;
let store: PageStore;
let root: HTMLDivElement;
let dispose = () => {};
// The compile commands waiting for their answer, in the order they were invoked.
let answers: { resolve: (result: unknown) => void; reject: (error: unknown) => void }[];

const status = () => root.querySelector(".status-text")!.textContent;
const badges = () => Array.from(root.querySelectorAll(".tech-badge .font-mono")).map((tag) => tag.textContent);
const open = (path: string) => bridge.deliver(EVENTS.font_loaded, { payload: test_font_info({ path }) });
// The native side sends a successful compile's completion event, then answers the command.
const native_completion = (result: unknown) => bridge.deliver(EVENTS.compile_preview_completed, { payload: result });
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(async () => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  install_recording_canvas();
  answers = [];
  bridge = install_fake_bridge((cmd) =>
    cmd === "compileandpreview"
      ? new Promise((resolve, reject) => answers.push({ resolve, reject }))
      : Promise.resolve(null),
  );
  // The page's own completion event reaches the listeners, as the shell's bridge hands it out.
  bridge.on_emit = (event, payload) => bridge.deliver(event, { payload });
  root = document.body.appendChild(document.createElement("div"));
  dispose = render(() => {
    store = create_page_store();
    return <PreviewPane store={store} />;
  }, root);
  await listen_font_loaded(store);
  open("/p/A.ufo");
});
afterEach(() => {
  dispose();
  root.remove();
  remove_bridge();
  vi.restoreAllMocks();
});

describe("PreviewPane after another font was opened", () => {
  it("never shows the previous font's compile that ends after the next font's compile started", async () => {
    const compile_a = compile_and_preview(store);
    open("/p/B.ufo");
    const compile_b = compile_and_preview(store);
    native_completion(A);
    expect(status()).toBe(WAITING);
    answers[0].resolve(A);
    await compile_a;
    await settled();
    expect([status(), badges(), bridge.emitted]).toEqual([WAITING, [], []]);

    native_completion(B);
    expect(status()).toBe(LOADED);
    answers[1].resolve(B);
    await compile_b;
    expect(badges()).toEqual(["bbbb"]);
    expect(bridge.emitted).toEqual([[EVENTS.compile_preview_completed, B]]);
  });

  it("shows the next font's compile that ends first once the previous one has answered", async () => {
    const compile_a = compile_and_preview(store);
    open("/p/B.ufo");
    const compile_b = compile_and_preview(store);
    // B's event could as well be A's: both are waiting
    native_completion(B);
    answers[1].resolve(B);
    await settled();
    expect([status(), bridge.emitted]).toEqual([WAITING, []]);

    native_completion(A);
    answers[0].resolve(A);
    await Promise.all([compile_a, compile_b]);
    expect(status()).not.toBe(WAITING);
    expect(badges()).toEqual(["bbbb"]);
    expect(bridge.emitted).toEqual([[EVENTS.compile_preview_completed, B]]);
  });

  it("shows the previous font's failure nowhere, and the next font's failure once", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const compile_a = compile_and_preview(store);
    open("/p/B.ufo");
    const compile_b = compile_and_preview(store);
    answers[1].reject("B broke");
    await settled();
    expect(bridge.emitted).toEqual([]);
    answers[0].reject("A broke");
    await Promise.all([compile_a, compile_b]);
    const failure = 'Compilation Error: JsValue("B broke")';
    expect(status()).toBe(`❌ ${failure}`);
    expect(bridge.emitted).toEqual([[EVENTS.compile_preview_completed, failure]]);
  });

  it("shows a compile of the open font as it arrives when no earlier one waits", async () => {
    const compile_a = compile_and_preview(store);
    native_completion(A);
    expect(status()).toBe(LOADED);
    answers[0].resolve(A);
    await compile_a;
    expect(badges()).toEqual(["aaaa"]);
  });
});
