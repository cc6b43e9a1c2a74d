// The About dialog: fixed text, opened from the toolbar and closed only by its own button.
import { Show, type Accessor, type Setter, type JSX } from "solid-js";

import { exact_style } from "../exact_style";

const LOGO_STYLE = "width: 64px; height: 64px; margin: 0 auto 1rem auto; display: block;";

export function AboutDialog(props: { show_about: Accessor<boolean>; set_show_about: Setter<boolean> }): JSX.Element {
  return (
    <Show when={props.show_about()}>
      <div class="modal-overlay">
        <div class="modal-content">
          <div class="modal-header">
            <h2 class="text-xl font-bold">ZARVEL</h2>
          </div>
          <div class="modal-body">
            <div class="text-center mb-6">
              <img
                src="icon.png"
                alt="ZARVEL Logo"
                ref={exact_style(LOGO_STYLE)}
              />
              <h3 class="text-lg font-semibold text-header">OpenType Feature Editor</h3>
              <p class="text-sm text-muted">Version 0.2.0</p>
            </div>
            <p class="mb-4 text-center">
              {"A modern visual editor for OpenType layout features (GSUB/GPOS) "}
              {"with support for UFO font sources and Adobe FEA syntax."}
            </p>
            <div class="text-center mb-4">
              <p class="text-sm font-semibold mb-2">Built with</p>
              <div class="tech-stack">
                <span class="tech-badge">C++20</span>
                <span class="tech-badge">WebAssembly</span>
                <span class="tech-badge">Solid</span>
              </div>
            </div>
            <ul class="feature-list">
              <li>✓ Visual glyph substitution editor</li>
              <li>✓ Positioning and kerning tools</li>
              <li>✓ UFO font source support</li>
              <li>✓ OpenType Feature file syntax</li>
              <li>✓ Incremental Compilation with fontc</li>
            </ul>
            <div class="footer text-center mt-4">
              <p class="text-xs text-muted mt-2">Feature code for UFO fonts, checked by its own parser.</p>
            </div>
          </div>
          <div class="modal-footer">
            <button class="btn-primary w-full" onClick={() => props.set_show_about(false)}>
              Close
            </button>
          </div>
        </div>
      </div>
    </Show>
  );
}
