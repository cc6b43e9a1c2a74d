import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { describe, expect, it } from "vitest";

import type { HighlightedLine } from "../commands";
import { ColourLayer, next_slice } from "./colour_layer";

const coloured = (count: number, tag = "") =>
  Array.from({ length: count }, (_, i): HighlightedLine => [["rgb(1, 1, 1)", `pos a${i}${tag}`], ["rgb(2, 2, 2)", " -20;"]]);

describe("ColourLayer", () => {
  it("builds a long colouring a slice per frame, keeps answering new ones meanwhile, and ends with every row", () => {
    const frames: (() => void)[] = [];
    const [lines, set_lines] = createSignal<HighlightedLine[]>([]);
    let layer!: HTMLDivElement;
    const dispose = render(
      () => <ColourLayer lines={lines} ref={(e) => (layer = e)} next_frame={(run) => frames.push(run)} />,
      document.body,
    );
    set_lines(coloured(1000));
    const first = layer.children.length;
    expect(first).toBeGreaterThan(0);
    expect(first).toBeLessThan(1000);
    expect(frames).toHaveLength(1);
    // A newer colouring arrives while the first is built: the layer goes on towards it.
    set_lines(coloured(1200, "x"));
    expect(frames).toHaveLength(1);
    for (let i = 0; frames.length > 0; i++) {
      expect(i).toBeLessThan(200);
      frames.shift()!();
    }
    expect(Array.from(layer.children, (row) => row.textContent)).toEqual(
      coloured(1200, "x").map((line) => line.map((token) => token[1]).join("")),
    );
    dispose();
  });

  it.each([
    ["quick writing doubles the slice", 200, 5, 20, 400],
    ["writing on target keeps it", 200, 20, 30, 200],
    ["slow writing shrinks it in proportion", 200, 40, 50, 100],
    ["a frame far over its limit shrinks it too", 200, 10, 160, 100],
    ["a long frame with quick writing (a layer of many rows) still grows it up to the limit", 200, 5, 70, 400],
    ["never below a few rows", 30, 1000, 1000, 20],
    ["never beyond a bound", 15000, 1, 5, 20000],
  ])("next_slice: %s", (_name, rows, write_ms, frame_ms, expected) => {
    expect(next_slice(rows, write_ms, frame_ms)).toBe(expected);
  });
});
