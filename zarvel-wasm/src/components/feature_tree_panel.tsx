// The left pane: the feature tree above the compiled glyphs.
import type { JSX } from "solid-js";

import { exact_style } from "../exact_style";
import type { PageStore } from "../store";
import { FeatureTree } from "./feature_tree";
import { CompiledGlyphViewer } from "./glyph_viewer";

const TREE_CONTENT_STYLE = "flex: 1; overflow: auto; padding: 0.5rem; min-height: 0;";
const GLYPH_SECTION_STYLE = "flex: 1; min-height: 0;";

export function FeatureTreePanel(props: { store: PageStore }): JSX.Element {
  const store = props.store;
  return (
    <div
      class="feature-tree-panel"
      style={{ display: store.left_collapsed() ? "none" : "flex", "flex-direction": "column", overflow: "hidden" }}
    >
      <div class="pane-header">
        <span class="pane-title">FEATURES</span>
        <button class="icon-btn" onClick={() => store.set_left_collapsed(true)}>
          X
        </button>
      </div>
      <div class="pane-content" ref={exact_style(TREE_CONTENT_STYLE)}>
        <FeatureTree font_info={store.font_info} />
      </div>
      <div
        class="flex-1 overflow-auto min-h-0 bg-gray-50 dark:bg-gray-800 p-2 border-t border-gray-200 dark:border-gray-700"
        ref={exact_style(GLYPH_SECTION_STYLE)}
      >
        <h3 class="pane-title mb-2">Compiled Glyphs</h3>
        <CompiledGlyphViewer compiled_font={store.compiled_font} />
      </div>
    </div>
  );
}
