// The page shell: toolbar, three resizable panes, About dialog, theme and error toast.
import { createEffect, createMemo, untrack, type JSX } from "solid-js";
import { render } from "solid-js/web";

import { page_window } from "./bridge";
import { AboutDialog } from "./components/about_dialog";
import { EditorPane } from "./components/editor_pane";
import { ErrorToast } from "./components/error_toast";
import { FeatureTreePanel } from "./components/feature_tree_panel";
import { PreviewPane } from "./components/preview_pane";
import { Resizer } from "./components/resizer";
import { Toolbar } from "./components/toolbar";
import { listen_compile_requested, listen_font_loaded } from "./events";
import { FatalError, install_fatal_report, report_fatal } from "./fatal";
import { grid_template_columns, right_width_at, to_i32 } from "./layout";
import { create_page_store } from "./store";
import { apply_theme } from "./theme";

export function App(): JSX.Element {
  const store = create_page_store();
  const template = createMemo(() =>
    grid_template_columns(store.left_width(), store.right_width(), store.left_collapsed(), store.right_collapsed()),
  );

  createEffect(() => apply_theme(page_window(), store.is_dark()));
  createEffect(() => untrack(() => void listen_font_loaded(store).catch(report_fatal)));
  createEffect(() => untrack(() => void listen_compile_requested(store, report_fatal).catch(report_fatal)));

  return (
    <div class="app-container">
      <Toolbar store={store} />
      <AboutDialog show_about={store.show_about} set_show_about={store.set_show_about} />
      <div
        class="content-panes"
        style={{ display: "grid", height: "calc(100vh - 64px)", width: "100vw", "grid-template-columns": template() }}
      >
        <FeatureTreePanel store={store} />
        <Resizer
          display={() => (store.left_collapsed() ? "none" : "block")}
          set_dragging={store.set_dragging_left}
          on_window_mousemove={(event) => {
            if (store.dragging_left()) store.set_left_width(to_i32(event.clientX));
          }}
          on_window_mouseup={() => store.set_dragging_left(false)}
        />
        <EditorPane store={store} />
        <Resizer
          display={() => (store.right_collapsed() ? "none" : "block")}
          set_dragging={store.set_dragging_right}
          on_window_mousemove={(event, win) => {
            if (store.dragging_left() || !store.dragging_right()) return;
            const width = right_width_at(win, event.clientX);
            if (width !== undefined) store.set_right_width(width);
          }}
          on_window_mouseup={() => store.set_dragging_right(false)}
        />
        <PreviewPane store={store} />
      </div>
      <ErrorToast error_message={store.error_message} />
    </div>
  );
}

// Start function of the page: mounts App into the body.
export function main(): void {
  const win = page_window();
  if (win) install_fatal_report(win);
  const body = typeof document === "undefined" ? null : document.body;
  if (!body) {
    report_fatal(new FatalError("the document has no body"));
    return;
  }
  render(() => <App />, body);
  // Start-up timing for the benchmark (bench/page) and the browser's performance tools.
  performance.mark("app-mounted");
}
