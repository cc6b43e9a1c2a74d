// The page shell: toolbar, three resizable panes, About dialog, theme and error toast.
import { createEffect, createMemo, createSignal, Show, untrack, type JSX } from "solid-js";
import { render } from "solid-js/web";

import { AboutDialog } from "./about_dialog";
import { pageWindow } from "./bridge";
import { theme_icon as ThemeIcon } from "./components/icons";
import { listen_compile_requested, listen_font_loaded } from "./events";
import { exactStyle } from "./exact_style";
import { FatalError, installFatalReport, reportFatal } from "./fatal";
import type { FontInfo } from "./font_info";
import { gridTemplateColumns, INITIAL_LEFT_WIDTH, INITIAL_RIGHT_WIDTH, rightWidthAt, toI32 } from "./layout";
import { PRODUCT_LONG_NAME } from "./product";
import { applyTheme, initialIsDark } from "./theme";

const TREE_CONTENT_STYLE = "flex: 1; overflow: auto; padding: 0.5rem; min-height: 0;";
const GLYPH_SECTION_STYLE = "flex: 1; min-height: 0;";
const PREVIEW_CONTENT_STYLE = "flex: 1; overflow: hidden; height: 100%;";

export function App(): JSX.Element {
  const [font_info, set_font_info] = createSignal<FontInfo | undefined>(undefined);
  const [error_message, set_error_message] = createSignal<string | undefined>(undefined);
  const [show_about, set_show_about] = createSignal(false);
  const [compiled_font, set_compiled_font] = createSignal<number[] | undefined>(undefined);
  const [left_width, set_left_width] = createSignal(INITIAL_LEFT_WIDTH);
  const [right_width, set_right_width] = createSignal(INITIAL_RIGHT_WIDTH);
  const [left_collapsed, set_left_collapsed] = createSignal(false);
  const [right_collapsed, set_right_collapsed] = createSignal(false);
  const [dragging_left, set_dragging_left] = createSignal(false);
  const [dragging_right, set_dragging_right] = createSignal(false);
  const [is_dark, set_is_dark] = createSignal(initialIsDark(pageWindow()));
  void compiled_font; // read by the compiled-glyph grid once it sits in the left pane

  const has_font_info = () => font_info() !== undefined;
  const font_info_text = () => {
    const info = font_info();
    return info ? `${info.familyname} - ${info.stylename}` : "";
  };
  const has_error = () => error_message() !== undefined;
  const error_text = () => error_message() ?? "";
  const grid_template_columns = createMemo(() =>
    gridTemplateColumns(left_width(), right_width(), left_collapsed(), right_collapsed()),
  );
  const left_pane_display = () => (left_collapsed() ? "none" : "flex");
  const right_pane_display = () => (right_collapsed() ? "none" : "flex");
  const left_handle_display = () => (left_collapsed() ? "none" : "block");
  const right_handle_display = () => (right_collapsed() ? "none" : "block");

  createEffect(() => applyTheme(pageWindow(), is_dark()));
  createEffect(() =>
    untrack(() => void listen_font_loaded({ font_info, set_font_info, set_error_message }).catch(reportFatal)),
  );
  createEffect(() =>
    untrack(() => void listen_compile_requested({ font_info, set_compiled_font }, reportFatal).catch(reportFatal)),
  );
  createEffect(() =>
    untrack(() => {
      const win = pageWindow();
      if (!win) return;
      win.addEventListener("mousemove", (event) => {
        if (dragging_left()) {
          set_left_width(toI32(event.clientX));
        } else if (dragging_right()) {
          const width = rightWidthAt(win, event.clientX);
          if (width !== undefined) set_right_width(width);
        }
      });
      win.addEventListener("mouseup", () => {
        set_dragging_left(false);
        set_dragging_right(false);
      });
    }),
  );

  const start_drag = (set_dragging: (v: boolean) => void) => (event: MouseEvent) => {
    event.preventDefault();
    set_dragging(true);
  };

  return (
    <div class="app-container">
      <div class="toolbar">
        <div class="brand">{`ZARVEL - ${PRODUCT_LONG_NAME}`}</div>
        <Show when={has_font_info()}>
          <div class="font-info-display">
            <span class="font-info-text">{font_info_text()}</span>
          </div>
        </Show>
        <button class="btn-secondary" onClick={() => set_show_about(true)}>
          About ZARVEL
        </button>
        <button class="btn-secondary" title="Toggle Dark Mode" onClick={() => set_is_dark(!is_dark())}>
          <ThemeIcon is_dark={is_dark} />
        </button>
      </div>
      <AboutDialog show_about={show_about} set_show_about={set_show_about} />
      <div
        class="content-panes"
        style={{
          display: "grid",
          height: "calc(100vh - 64px)",
          width: "100vw",
          "grid-template-columns": grid_template_columns(),
        }}
      >
        <div
          class="feature-tree-panel"
          style={{ display: left_pane_display(), "flex-direction": "column", overflow: "hidden" }}
        >
          <div class="pane-header">
            <span class="pane-title">FEATURES</span>
            <button class="icon-btn" onClick={() => set_left_collapsed(true)}>
              X
            </button>
          </div>
          <div class="pane-content" ref={exactStyle(TREE_CONTENT_STYLE)} />
          <div
            class="flex-1 overflow-auto min-h-0 bg-gray-50 dark:bg-gray-800 p-2 border-t border-gray-200 dark:border-gray-700"
            ref={exactStyle(GLYPH_SECTION_STYLE)}
          >
            <h3 class="pane-title mb-2">Compiled Glyphs</h3>
          </div>
        </div>
        <div
          class="drag-handle"
          style={{ display: left_handle_display() }}
          onMouseDown={start_drag(set_dragging_left)}
        />
        <div
          class="editor-pane"
          style={{
            display: "flex",
            "flex-direction": "column",
            height: "100%",
            position: "relative",
            overflow: "hidden",
          }}
        >
          <Show when={left_collapsed()}>
            <button
              class="absolute left-0 top-4 bg-blue-600 p-1 rounded-r z-10 hover:bg-blue-500"
              onClick={() => set_left_collapsed(false)}
            >
              »
            </button>
          </Show>
          <div style={{ flex: "1", display: "flex", "flex-direction": "column" }} />
          <Show when={right_collapsed()}>
            <button
              class="absolute right-0 top-4 bg-blue-600 p-1 rounded-l z-10 hover:bg-blue-500"
              onClick={() => set_right_collapsed(false)}
            >
              «
            </button>
          </Show>
        </div>
        <div
          class="drag-handle"
          style={{ display: right_handle_display() }}
          onMouseDown={start_drag(set_dragging_right)}
        />
        <div class="preview-pane" style={{ display: right_pane_display() }}>
          <div class="pane-header">
            <span class="pane-title">PREVIEW</span>
            <button class="icon-btn" onClick={() => set_right_collapsed(true)}>
              x
            </button>
          </div>
          <div class="pane-content" ref={exactStyle(PREVIEW_CONTENT_STYLE)} />
        </div>
      </div>
      <Show when={has_error()}>
        <div class="error-toast">
          <div class="font-bold mb-1">{"Compilation Error "}</div>
          {error_text()}
        </div>
      </Show>
    </div>
  );
}

// Start function of the page: mounts App into the body.
export function main(): void {
  const win = pageWindow();
  if (win) installFatalReport(win);
  const body = typeof document === "undefined" ? null : document.body;
  if (!body) {
    reportFatal(new FatalError("the document has no body"));
    return;
  }
  render(() => <App />, body);
  // Start-up timing for the benchmark (bench/page) and the browser's performance tools.
  performance.mark("app-mounted");
}
