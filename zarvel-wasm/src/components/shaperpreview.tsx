// The PREVIEW pane: a line of text shaped with the last compiled font, drawn on a canvas,
// with one toggle per GSUB/GPOS feature of that font.
import { batch, createEffect, createMemo, createSignal, For, on, onMount, untrack, type Accessor, type JSX } from "solid-js";

import { bridge_global, page_window } from "../bridge";
import { EVENTS } from "../protocol";
import { CANVAS_HEIGHT, CANVAS_WIDTH, draw_glyphs } from "../utils/canvas_drawing";
import { on_compile_completed } from "../utils/compile_payload";
import type { FeatureInfo } from "../utils/feature_settings";
import { harfbuzz_if_ready, load_harfbuzz, type HarfBuzz } from "../utils/harfbuzz";
import { shape_text, type GlyphInfo } from "../utils/shaping";

export const INITIAL_PREVIEW_TEXT = "fi AV";
export const WAITING_STATUS = "🔍 Waiting for font...";
export const SHAPED_STATUS = "✅ Shaping Success";
export const NO_FACE_STATUS = "Failed to load Font Face";

// Attaches the handler when the shell bridge and its event member are there; otherwise the
// preview simply never receives a result.
function listen_compile_completed(handler: (event: unknown) => void): void {
  const win = page_window();
  if (!win) return;
  try {
    const event = (bridge_global(win) as Record<string, unknown> | undefined)?.event as
      | { listen?: (name: string, handler: (event: unknown) => void) => unknown }
      | undefined;
    if (typeof event?.listen !== "function") return;
    const answer = event.listen(EVENTS.compile_preview_completed, handler);
    if (answer instanceof Promise) answer.catch(() => {});
  } catch {
    // no bridge to listen on
  }
}

interface BadgeKey {
  tag: string;
  table: string;
}

// `font_epoch`: each change returns the preview to its empty state (another font was opened).
// `admits_completion`: false while a completion event may be of a font no longer open; such an
// event is not shown.
export function ShaperPreview(props: {
  font_epoch?: Accessor<number>;
  admits_completion?: () => boolean;
}): JSX.Element {
  const [preview_text, set_preview_text] = createSignal(INITIAL_PREVIEW_TEXT);
  const [preview_status, set_preview_status] = createSignal(WAITING_STATUS);
  const [preview_font, set_preview_font] = createSignal<Uint8Array | undefined>(undefined);
  const [preview_features, set_preview_features] = createSignal<FeatureInfo[]>([]);
  const [shaped_glyphs, set_shaped_glyphs] = createSignal<GlyphInfo[]>([]);
  const [preview_canvas, set_preview_canvas] = createSignal<HTMLCanvasElement | undefined>(undefined);
  const [harfbuzz, set_harfbuzz] = createSignal<HarfBuzz | undefined>(harfbuzz_if_ready());

  const harfbuzz_started = load_harfbuzz();
  harfbuzz_started.then(set_harfbuzz, (error: unknown) => {
    console.error("The text shaper could not start:", error);
    set_preview_status(`❌ The text shaper could not start: ${String(error)}`);
  });

  onMount(() =>
    listen_compile_completed((event) => {
      // Timing marks for the benchmark (bench/preview) and the browser's performance tools.
      performance.mark("preview-result-received");
      if (props.admits_completion && !props.admits_completion()) {
        console.log("A compile result that may be of the previously opened font is not shown.");
        return;
      }
      // One shaping for the font and the features of one result, not one for each.
      batch(() =>
        on_compile_completed(
          { set_font: set_preview_font, set_status: set_preview_status, set_features: set_preview_features },
          event,
        ),
      );
    }),
  );

  // Tasks run in the order they were started, each to completion, so the last one's result stays;
  // one for a font the preview no longer holds changes nothing.
  const shape_preview = (hb: HarfBuzz, bytes: Uint8Array, text: string, features: FeatureInfo[]) => {
    if (untrack(preview_font) !== bytes) return;
    const glyphs = shape_text(hb, bytes, text, features);
    performance.mark("preview-shaped");
    if (!glyphs) {
      set_preview_status(NO_FACE_STATUS);
      return;
    }
    set_shaped_glyphs(glyphs);
    set_preview_status(SHAPED_STATUS);
  };

  createEffect(() => {
    const bytes = preview_font();
    const text = preview_text();
    const features = preview_features().map((f) => ({ ...f }));
    if (!bytes) return;
    harfbuzz_started.then((hb) => shape_preview(hb, bytes, text, features), () => {});
  });

  createEffect(() => {
    const canvas = preview_canvas();
    const bytes = preview_font();
    const glyphs = shaped_glyphs();
    const hb = harfbuzz();
    if (!canvas || !bytes || !hb) return;
    const context = canvas.getContext("2d");
    if (!context) return;
    untrack(() => draw_glyphs(hb, context, bytes, glyphs));
    performance.mark("preview-drawn");
  });

  if (props.font_epoch) {
    createEffect(
      on(
        props.font_epoch,
        () => {
          batch(() => {
            set_preview_font(undefined);
            set_preview_features([]);
            set_shaped_glyphs([]);
            set_preview_status(WAITING_STATUS);
          });
          const canvas = untrack(preview_canvas);
          canvas?.getContext("2d")?.clearRect(0, 0, canvas.width, canvas.height);
        },
        { defer: true },
      ),
    );
  }

  const feature_checked = (key: BadgeKey) =>
    preview_features().find((f) => f.tag === key.tag && f.table === key.table)?.enabled ?? false;

  const toggle_feature = (key: BadgeKey, checked: boolean) => {
    const features = preview_features();
    const at = features.findIndex((f) => f.tag === key.tag && f.table === key.table);
    if (at < 0) return;
    set_preview_features(features.map((f, i) => (i === at ? { ...f, enabled: checked } : f)));
  };

  const disable_all_features = () => set_preview_features(preview_features().map((f) => ({ ...f, enabled: false })));

  // One stable key object per "table-tag", so a list that keeps an entry keeps its badge.
  const badge_keys = new Map<string, BadgeKey>();
  const feature_keys = createMemo(() =>
    preview_features().map((f) => {
      const key = `${f.table}-${f.tag}`;
      let badge = badge_keys.get(key);
      if (!badge) {
        badge = { tag: f.tag, table: f.table };
        badge_keys.set(key, badge);
      }
      return badge;
    }),
  );

  return (
    <div class="shaper-preview-container flex flex-col h-full w-full bg-var(--bg-panel)">
      <div class="flex-1 flex flex-col p-4 gap-4 overflow-hidden">
        <input
          type="text"
          class="preview-input"
          placeholder="Type text to preview..."
          value={preview_text()}
          onInput={(event) => set_preview_text(event.currentTarget.value)}
        />
        <div class="status-bar rounded border border-var(--border-color)">
          <span class="status-text">{preview_status()}</span>
        </div>
        <div class="canvas-wrapper flex-1 overflow-auto bg-var(--bg-panel) border border-var(--border-color) rounded flex items-center justify-center">
          <canvas width={String(CANVAS_WIDTH)} height={String(CANVAS_HEIGHT)} class="max-w-full h-auto" ref={set_preview_canvas} />
        </div>
      </div>
      <div class="h-48 flex flex-col border-t border-var(--border-color) bg-var(--bg-panel)">
        <div class="pane-header">
          <span class="pane-title">Features</span>
          <button
            class="toolbar-ghost-btn text-xs px-2 py-1 h-auto border border-var(--border-color) hover:bg-var(--bg-toolbar) rounded"
            onClick={disable_all_features}
          >
            Disable All
          </button>
        </div>
        <div class="p-4 overflow-y-auto flex flex-wrap gap-3 content-start">
          <For each={feature_keys()}>
            {(key) => (
              <label class="tech-badge flex items-center gap-2 cursor-pointer !m-0">
                <input
                  type="checkbox"
                  class="accent-var(--accent-primary)"
                  checked={feature_checked(key)}
                  onChange={(event) => toggle_feature(key, event.currentTarget.checked)}
                />
                <span class="font-mono">{key.tag}</span>
                <span class="text-var(--text-muted) text-[0.7em]">{key.table}</span>
              </label>
            )}
          </For>
        </div>
      </div>
    </div>
  );
}
