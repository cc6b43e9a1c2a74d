// The coloured copy of the text, drawn under the transparent text box. Lines kept by
// reuse_rows are the same objects as before, so their rows are left alone; the rows of changed
// lines are rewritten in place (colour_row_patch.ts). A large change (a font's whole text) is
// written a slice of rows per animation frame, so the window keeps answering while it is built.
import { createEffect, onCleanup, type Accessor, type JSX } from "solid-js";

import type { HighlightedLine } from "../commands";
import { exact_style } from "../exact_style";
import { patch_rows } from "./colour_row_patch";
import { BASE_TEXT_STYLE } from "./editor_style";

// Rows are laid out on their own (see the stylesheet), so their text adds nothing to the
// layer's scroll width: every row is kept at least as wide as the text box's content; one rule
// for all rows keeps the rows' own style attributes as they are.
export function create_row_width(): (width: number) => void {
  if (typeof document === "undefined") return () => {};
  const sheet = document.createElement("style");
  document.head.appendChild(sheet);
  onCleanup(() => sheet.remove());
  let applied = -1;
  return (width) => {
    if (width === applied) return;
    applied = width;
    sheet.textContent = `.editor-container [aria-hidden="true"] > div { min-width: ${width}px; }`;
  };
}

// Rows written per frame: WebKit lays 2,000 new rows out in about 40 ms on a busy 2-core machine.
export const ROWS_PER_FRAME = 2000;

export function ColourLayer(props: {
  lines: Accessor<HighlightedLine[]>;
  ref: (element: HTMLDivElement) => void;
  // After the rows changed, once per frame at most.
  on_rows_written?: () => void;
  next_frame: (run: () => void) => void;
}): JSX.Element {
  let layer: HTMLDivElement | undefined;
  let shown: readonly HighlightedLine[] = [];
  let target: readonly HighlightedLine[] = [];
  let pending = false;
  let disposed = false;
  onCleanup(() => (disposed = true));

  function write_slice(): void {
    if (!layer || disposed) return;
    shown = patch_rows(layer, shown, target, ROWS_PER_FRAME);
    props.on_rows_written?.();
    if (shown !== target && !pending) {
      pending = true;
      props.next_frame(() => {
        pending = false;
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
