// The font's feature structure as the native side summarised it at load: language systems,
// their features and the lookups each feature references, then the top-level lookups.
// It follows loads only, not edits; each load rebuilds it with every group collapsed.
import { For, Show, type Accessor, type JSX } from "solid-js";

import { exact_style } from "../exact_style";
import type { FeatureInfo, FontInfo, LookupInfo } from "../font_info";

const INDENT_STYLE = "margin-left: 20px;";
const LOOKUP_ROW_STYLE = "display: flex; align-items: center; gap: 8px; margin-bottom: 4px;";
const DEFINED_MARK_STYLE = "color: green; font-weight: bold;";
const CREATE_BUTTON_STYLE = "font-size: 0.8em; padding: 2px 6px; cursor: pointer;";
const GLOBAL_LOOKUP_STYLE = "color: #666;";

function LookupRow(props: { lookup: LookupInfo }): JSX.Element {
  return (
    <div ref={exact_style(LOOKUP_ROW_STYLE)}>
      <span>{`└─ lookup ${props.lookup.name} (${props.lookup.statementcount} rules)`}</span>
      <Show
        when={props.lookup.isGhost}
        fallback={<span ref={exact_style(DEFINED_MARK_STYLE)}>✓</span>}
      >
        {/* Referenced but not defined; the button is offered and does nothing yet. */}
        <button class="ghost-btn" ref={exact_style(CREATE_BUTTON_STYLE)}>
          Create Now
        </button>
      </Show>
    </div>
  );
}

function FeatureGroup(props: { feature: FeatureInfo }): JSX.Element {
  return (
    <details>
      <summary>{`├─ feature ${props.feature.name} (${props.feature.statementcount} lookups)`}</summary>
      <div ref={exact_style(INDENT_STYLE)}>
        <For each={props.feature.lookups}>{(lookup) => <LookupRow lookup={lookup} />}</For>
      </div>
    </details>
  );
}

function Hierarchy(props: { font: FontInfo }): JSX.Element {
  return (
    <div class="feature-tree">
      <For each={props.font.languagesystems}>
        {(system) => (
          <details>
            <summary>{`📁 Script: ${system.script} (${system.language})`}</summary>
            <div ref={exact_style(INDENT_STYLE)}>
              <For each={system.features}>{(feature) => <FeatureGroup feature={feature} />}</For>
            </div>
          </details>
        )}
      </For>
      <details>
        <summary>{`Global Definitions (${props.font.lookups.length})`}</summary>
        <div ref={exact_style(INDENT_STYLE)}>
          <For each={props.font.lookups}>
            {(lookup) => (
              <div ref={exact_style(GLOBAL_LOOKUP_STYLE)}>{`• ${lookup.name} (${lookup.statementcount} rules)`}</div>
            )}
          </For>
        </div>
      </details>
    </div>
  );
}

export function FeatureTree(props: { font_info: Accessor<FontInfo | undefined> }): JSX.Element {
  return (
    <>
      <h3>Feature Hierarchy</h3>
      {/* Keyed: every new summary (each "font-loaded") builds the tree afresh, collapsed. */}
      <Show when={props.font_info()} keyed fallback={<p>Load a UFO font to see hierarchy...</p>}>
        {(font) => <Hierarchy font={font} />}
      </Show>
    </>
  );
}
