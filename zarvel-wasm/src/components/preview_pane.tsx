// The right pane: the shaping preview.
import { untrack, type JSX } from "solid-js";

import { earlier_compile_waiting } from "../compile_ledger";
import { exact_style } from "../exact_style";
import type { PageStore } from "../store";
import { ShaperPreview } from "./shaperpreview";

const PREVIEW_CONTENT_STYLE = "flex: 1; overflow: hidden; height: 100%;";

export function PreviewPane(props: { store: PageStore }): JSX.Element {
  const store = props.store;
  return (
    <div class="preview-pane" style={{ display: store.right_collapsed() ? "none" : "flex" }}>
      <div class="pane-header">
        <span class="pane-title">PREVIEW</span>
        <button class="icon-btn" onClick={() => store.set_right_collapsed(true)}>
          x
        </button>
      </div>
      <div class="pane-content" ref={exact_style(PREVIEW_CONTENT_STYLE)}>
        <ShaperPreview
          font_epoch={store.font_epoch}
          admits_completion={() => !earlier_compile_waiting(store, untrack(store.font_epoch))}
        />
      </div>
    </div>
  );
}
