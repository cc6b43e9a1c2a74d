// The text box and the colour layer share one text style, so the coloured copy lies exactly
// under the typed text; the box's own glyphs turn transparent while colouring is on.
export const BASE_TEXT_STYLE =
  " font-family: 'Fira Code Variable', monospace; font-size: 14px; line-height: 24px; padding: 16px;" +
  " border: none; letter-spacing: 0px; font-variant-ligatures: none; font-feature-settings: 'liga' 0, 'calt' 0;" +
  " text-rendering: optimizeLegibility; -webkit-font-smoothing: antialiased; -moz-osx-font-smoothing: grayscale;" +
  " tab-size: 4; ";

const TRANSPARENT_TEXT =
  " background-color: transparent !important; color: transparent !important;" +
  " -webkit-text-fill-color: transparent !important; caret-color: var(--text-main) !important;";
const PANEL_TEXT =
  " background-color: var(--bg-panel) !important; color: var(--text-main) !important;" +
  " -webkit-text-fill-color: var(--text-main) !important; caret-color: var(--text-main) !important;";

export function editor_textarea_style(highlighting_enabled: boolean): string {
  return BASE_TEXT_STYLE + (highlighting_enabled ? TRANSPARENT_TEXT : PANEL_TEXT);
}
