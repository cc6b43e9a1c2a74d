import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { EVENTS } from "../protocol";
import { install_fake_bridge, remove_bridge, type FakeBridge } from "../test_bridge";
import { install_recording_canvas, type RecordingContext } from "../utils/test_canvas";
import { start_test_harfbuzz, test_font } from "../utils/test_harfbuzz";
import { ShaperPreview } from "./shaperpreview";

beforeAll(() => start_test_harfbuzz());

let bridge: FakeBridge;
let canvas: RecordingContext;
let root: HTMLDivElement;
let dispose = () => {};

const FEATURES = [
  { tag: "liga", table: "GSUB", enabled: true },
  { tag: "kern", table: "GPOS", enabled: true },
];
const font = () => Array.from(test_font("tiny.ttf"));
const $ = <T extends Element = HTMLElement>(selector: string) => root.querySelector<T>(selector)!;
const status = () => $(".status-text").textContent;
const badges = () => Array.from(root.querySelectorAll<HTMLLabelElement>(".tech-badge"));
const badge_state = () => badges().map((b) => [b.textContent, b.querySelector("input")!.checked]);
const deliver = (payload: unknown) => bridge.deliver(EVENTS.compile_preview_completed, { payload });
// The calls of the last whole drawing, from its clearing on.
const last_drawing = () => canvas.calls.slice(canvas.calls.lastIndexOf("clearRect 0 0 1200 400"));
// One closed contour per drawn outline: f_i is one box where f and i are two.
const contours = () => last_drawing().filter((c) => c === "closePath").length;
// Where V's top-left corner is, V being the last glyph of "fi AV".
const v_start = () => last_drawing().filter((c) => c.endsWith(" 196") && c.startsWith("moveTo")).at(-1);

async function drawn(expected_status = "✅ Shaping Success") {
  await vi.waitFor(() => expect(status()).toBe(expected_status));
}

function type_text(text: string) {
  const input = $<HTMLInputElement>(".preview-input");
  input.value = text;
  input.dispatchEvent(new InputEvent("input", { bubbles: true }));
}

beforeEach(() => {
  canvas = install_recording_canvas();
  bridge = install_fake_bridge();
  root = document.body.appendChild(document.createElement("div"));
  dispose = render(() => <ShaperPreview />, root);
});
afterEach(() => {
  dispose();
  root.remove();
  remove_bridge();
});

describe("ShaperPreview", () => {
  it("starts waiting, with the sample text, an empty feature list and a 1200 by 400 canvas", () => {
    expect(status()).toBe("🔍 Waiting for font...");
    expect($<HTMLInputElement>("input[type=text]").value).toBe("fi AV");
    expect($("input[type=text]").getAttribute("placeholder")).toBe("Type text to preview...");
    expect([$("canvas").getAttribute("width"), $("canvas").getAttribute("height")]).toEqual(["1200", "400"]);
    expect(badges()).toEqual([]);
    expect($(".pane-title").textContent).toBe("Features");
    expect(canvas.calls).toEqual([]);
  });

  it("shapes the sample text as soon as the first font arrives, every feature on", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    expect(status()).toBe("✅ Font Bytes Loaded");
    await drawn();
    expect(badge_state()).toEqual([["ligaGSUB", true], ["kernGPOS", true]]);
    expect(badges()[0].querySelector(".font-mono")!.textContent).toBe("liga");
    expect(contours()).toBe(3); // f_i, A, V
    expect(canvas.calls.filter((c) => c.startsWith("clearRect")).length).toBeGreaterThan(0);
  });

  it("reshapes when a toggle changes, keeping each badge", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    await drawn();
    const [liga, kern] = badges();
    const kerned_v = v_start();
    kern.querySelector("input")!.click();
    await vi.waitFor(() => expect(v_start()).not.toBe(kerned_v));
    // without kern V moves right by 0.12 * 100 = 12 pixels
    expect(v_start()).toBe(`moveTo ${Number(kerned_v!.split(" ")[1]) + 12} 196`);
    liga.querySelector("input")!.click();
    await vi.waitFor(() => expect(contours()).toBe(4));
    expect(badges()).toEqual([liga, kern]);
    expect(badge_state()).toEqual([["ligaGSUB", false], ["kernGPOS", false]]);
  });

  it("Disable All clears every toggle and reshapes without them", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    await drawn();
    Array.from(root.querySelectorAll("button")).find((b) => b.textContent === "Disable All")!.click();
    expect(badge_state()).toEqual([["ligaGSUB", false], ["kernGPOS", false]]);
    await vi.waitFor(() => expect(contours()).toBe(4)); // f, i, A, V
  });

  it("redraws what is typed; an empty text draws only the baseline", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    await drawn();
    type_text("AVAV");
    await vi.waitFor(() => expect(contours()).toBe(4));
    type_text("");
    await vi.waitFor(() => expect(contours()).toBe(0));
    expect(last_drawing().filter((c) => c === "fill")).toEqual([]);
    expect(last_drawing().at(-1)).toBe("stroke");
  });

  it("a failure text keeps the drawing and badges, and nothing draws until the next font", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    await drawn();
    const before = [...canvas.calls];
    deliver('Compilation Error: "Parse error: line 3"');
    expect(status()).toBe('❌ Compilation Error: "Parse error: line 3"');
    type_text("AV");
    // let every queued task run: none may draw without a font
    await new Promise((resolve) => setTimeout(resolve));
    expect(canvas.calls).toEqual(before);
    expect(badge_state()).toEqual([["ligaGSUB", true], ["kernGPOS", true]]);
  });

  it("a payload without features replaces the font and keeps the toggles", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    await drawn();
    badges()[0].querySelector("input")!.click();
    deliver({ fontBytes: font() });
    await drawn();
    expect(badge_state()).toEqual([["ligaGSUB", false], ["kernGPOS", true]]);
  });

  it("one badge per entry, keyed by table and tag; the badge shows a long tag whole", async () => {
    deliver({ fontBytes: font(), features: [{ tag: "ligature", table: "GSUB", enabled: false }, ...FEATURES] });
    await drawn();
    const first = badges();
    deliver({ fontBytes: font(), features: [...FEATURES].reverse() });
    expect(badge_state()).toEqual([["kernGPOS", true], ["ligaGSUB", true]]);
    expect(badges()).toEqual([first[2], first[1]]);
    expect(first[0].isConnected).toBe(false);
  });

  it("bytes that are no font say so and clear the canvas", async () => {
    deliver({ fontBytes: font(), features: [] });
    await drawn();
    canvas.calls.length = 0;
    deliver({ fontBytes: [0, 1, 2, 3] });
    await drawn("Failed to load Font Face");
    expect(canvas.calls.at(-1)).toBe("clearRect 0 0 1200 400");
  });
});

describe("ShaperPreview when another font is opened", () => {
  let set_epoch: (f: (n: number) => number) => void;
  beforeEach(() => {
    dispose();
    root.remove();
    root = document.body.appendChild(document.createElement("div"));
    dispose = render(() => {
      const [epoch, set] = createSignal(0);
      set_epoch = set;
      return <ShaperPreview font_epoch={epoch} />;
    }, root);
  });

  it("returns to waiting with no badges and a blank canvas, keeping the typed text", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    await drawn();
    type_text("AV");
    await vi.waitFor(() => expect(contours()).toBe(2));
    set_epoch((n) => n + 1);
    expect(status()).toBe("🔍 Waiting for font...");
    expect(badges()).toEqual([]);
    expect(canvas.calls.at(-1)).toBe("clearRect 0 0 1200 400");
    expect($<HTMLInputElement>(".preview-input").value).toBe("AV");
    // nothing of the old font is drawn again, whatever is typed
    const calls = canvas.calls.length;
    type_text("fi");
    await new Promise((resolve) => setTimeout(resolve));
    expect(canvas.calls.length).toBe(calls);
    expect(status()).toBe("🔍 Waiting for font...");
  });

  it("drops a shaping still pending for the old font", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    set_epoch((n) => n + 1);
    await new Promise((resolve) => setTimeout(resolve));
    expect(status()).toBe("🔍 Waiting for font...");
    expect(contours()).toBe(0);
  });

  it("shows the next font's result as at the start", async () => {
    deliver({ fontBytes: font(), features: FEATURES });
    await drawn();
    set_epoch((n) => n + 1);
    deliver({ fontBytes: font(), features: FEATURES.slice(0, 1) });
    await drawn();
    expect(badge_state()).toEqual([["ligaGSUB", true]]);
    expect(contours()).toBe(3); // f_i, A, V
  });
});

describe("ShaperPreview without the shell bridge", () => {
  it("keeps waiting", () => {
    dispose();
    remove_bridge();
    root = document.body.appendChild(document.createElement("div"));
    dispose = render(() => <ShaperPreview />, root);
    expect(status()).toBe("🔍 Waiting for font...");
  });
});
