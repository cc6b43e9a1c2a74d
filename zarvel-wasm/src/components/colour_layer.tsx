// The coloured copy of the text, drawn under the transparent text box. Lines kept by
// reuse_rows are the same objects as before, so their rows are left alone; the rows of changed
// lines are rewritten in place (colour_row_patch.ts). A large change (a font's whole text) is
// written a slice of rows per animation frame, so the window keeps answering while it is built.
import { createEffect, onCleanup, type Accessor, type JSX } from "solid-js";

import type { HighlightedLine } from "../commands";
import { exact_style } from "../exact_style";
import { LAYER_SELECTOR, patch_rows } from "./colour_row_patch";
import { BASE_TEXT_STYLE } from "./editor_style";
import { create_owned_stylesheet } from "./owned_stylesheet";

// Rows are laid out on their own (see the stylesheet), so their text adds nothing to the
// layer's scroll width: every row is kept at least as wide as the text box's content; one rule
// for all rows keeps the rows' own style attributes as they are.
export function create_row_width(): (width: number) => void {
  const set_rules = create_owned_stylesheet();
  return (width) => set_rules(`${LAYER_SELECTOR} > div { min-width: ${width}px; }`);
}

// Rows written per frame start at FIRST_SLICE and follow the time the writing took, aiming at
// WRITE_MS, and never let the whole frame (style, layout and paint, and whatever else ran in it)
// grow past FRAME_MS. The writing is what a slice's size changes: rows out of view get no boxes
// (row_window.ts), while each frame that adds rows has a cost of its own that grows with the rows
// already in the layer (some 10-25 ms at 100,000), which smaller slices would only repeat.
const FIRST_SLICE = 200;
const WRITE_MS = 20;
const FRAME_MS = 80;

export function next_slice(rows: number, write_ms: number, frame_ms = write_ms): number {
  const by_write = write_ms > 0 ? WRITE_MS / write_ms : 2;
  const by_frame = frame_ms > FRAME_MS ? FRAME_MS / frame_ms : 2;
  return Math.round(Math.min(20000, Math.max(20, rows * Math.min(2, by_write, by_frame))));
}

export function ColourLayer(props: {
  lines: Accessor<HighlightedLine[]>;
  ref: (element: HTMLDivElement) => void;
  // After a colouring's rows were all written.
  on_rows_written?: () => void;
  next_frame: (run: () => void) => void;
}): JSX.Element {
  let layer: HTMLDivElement | undefined;
  let shown: readonly HighlightedLine[] = [];
  let target: readonly HighlightedLine[] = [];
  let pending = false;
  let disposed = false;
  let slice = FIRST_SLICE;
  onCleanup(() => (disposed = true));

  function write_slice(): void {
    if (!layer || disposed) return;
    const started = performance.now();
    shown = patch_rows(layer, shown, target, slice);
    const write_ms = performance.now() - started;
    if (shown === target) props.on_rows_written?.();
    if (shown !== target && !pending) {
      pending = true;
      props.next_frame(() => {
        pending = false;
        slice = next_slice(slice, write_ms, performance.now() - started);
        write_slice();
      });
    }
  }

  createEffect(() => {
    target = props.lines();
    // A slice already waits for the next frame: it will write towards the new target.
    if (!pending) write_slice();
  });
  return (
    <div
      aria-hidden="true"
      class="absolute inset-0 p-4 font-mono text-sm leading-6 whitespace-pre pointer-events-none select-none z-0 overflow-hidden"
      ref={(element) => {
        layer = element;
        exact_style(BASE_TEXT_STYLE)(element);
        props.ref(element);
      }}
    />
  );
}
