// Every glyph of the last compiled font as a card: outline, name and index.
import { createEffect, createMemo, createSignal, Show, type Accessor, type JSX } from "solid-js";

import { build_glyph_list, glyph_lists_equal, view_box_text } from "../utils/glyph_entries";
import { glyph_cards } from "./glyph_cards";
import { harfbuzz_if_ready, load_harfbuzz, type HarfBuzz } from "../utils/harfbuzz";

export const EMPTY_GRID_TEXT = "No compiled font data available";

const same_bytes = (a: Uint8Array | undefined, b: Uint8Array | undefined) =>
  a === b || (a !== undefined && b !== undefined && a.length === b.length && a.every((byte, i) => byte === b[i]));

export function CompiledGlyphViewer(props: { compiled_font: Accessor<Uint8Array | undefined> }): JSX.Element {
  const [harfbuzz, set_harfbuzz] = createSignal<HarfBuzz | undefined>(harfbuzz_if_ready());
  load_harfbuzz().then(set_harfbuzz, (error: unknown) => console.error("The font reader could not start:", error));

  // A font equal to the last one changes nothing downstream.
  const font_bytes = createMemo(() => props.compiled_font(), undefined, { equals: same_bytes });

  const build_glyph_entries = createMemo(
    () => {
      const bytes = font_bytes();
      const hb = harfbuzz();
      if (!bytes || !hb) return undefined;
      // Timing marks for the benchmark (bench/preview) and the browser's performance tools.
      performance.mark("glyph-list-start");
      const list = build_glyph_list(hb, bytes);
      performance.mark("glyph-list-built");
      return list;
    },
    undefined,
    { equals: glyph_lists_equal },
  );

  // Runs after the view has taken the new list in.
  createEffect(() => {
    if (build_glyph_entries()) performance.mark("glyph-grid-built");
  });

  return (
    <div class="glyph-viewer-container p-4">
      <Show when={build_glyph_entries()} fallback={<div class="text-gray-400">{EMPTY_GRID_TEXT}</div>}>
        {(list) => (
          <div class="grid grid-cols-[repeat(auto-fill,minmax(100px,1fr))] gap-4">
            {/* entries are in index order, so a card's position is its glyph_id */}
            {glyph_cards(list().entries, view_box_text(list().box))}
          </div>
        )}
      </Show>
    </div>
  );
}
