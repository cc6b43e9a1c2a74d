// The centre pane's feature-file editor: a transparent text box over its coloured copy, a
// line-number gutter, toolbar, status line, undo history and the three insertion dialogs.
import { createEffect, createMemo, on, onCleanup, onMount, type Accessor, type JSX } from "solid-js";

import { exact_style } from "../exact_style";
import type { FontInfo } from "../font_info";
import { ColourLayer, create_row_width } from "./colour_layer";
import { run_parser, validate_fea } from "./editor_checks";
import { create_editor_model } from "./editor_model";
import type { DialogProps, EditorOperations } from "./editor_operations";
import { editor_textarea_style } from "./editor_style";
import { EditorToolbar } from "./editor_toolbar";
import { FeatureModal } from "./feature_modal";
import { line_count, renumber } from "./line_numbers";
import { AddLookupModal } from "./lookup_modal";
import { ScriptLanguageModal } from "./script_language_modal";
import { create_row_window } from "./row_window";
import { create_scroll_extent } from "./scroll_extent";

const ROOT_STYLE = "display: flex; flex-direction: column; height: 100%; min-height: 0; overflow: hidden;";
const HEADER_STYLE = "border-bottom: 1px solid #374151;";
const HEADER_BAR_STYLE = "display: flex; justify-content: space-between; align-items: center; padding: 4px 8px;";
const EDITING_AREA_STYLE = "display: flex; flex-grow: 1; height: 0; position: relative;";
const PANEL_STYLE = "background-color: var(--bg-panel);";

function next_animation_frame(run: () => void): void {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => run());
  else setTimeout(run, 0);
}

export function Editor(props: { font_info: Accessor<FontInfo | undefined> }): JSX.Element {
  let text_box: HTMLTextAreaElement | undefined;
  let gutter: HTMLDivElement | undefined;
  let colour_layer: HTMLDivElement | undefined;
  const on_page = <T extends Element>(element: T | undefined) => (element?.isConnected ? element : undefined);

  const model = create_editor_model({ text_box: () => on_page(text_box), next_frame: next_animation_frame });
  const state = model.state;
  const font_loaded = () => props.font_info() !== undefined;
  // Only a change in the number of lines touches the gutter, and only at its end.
  const lines_in_text = createMemo(() => line_count(state.content()));
  let numbers_text: Text | undefined;
  let numbered = 0;
  createEffect(
    on(lines_in_text, (count) => {
      if (!numbers_text) return;
      renumber(numbers_text, numbered, count);
      numbered = count;
    }),
  );

  createEffect(on(props.font_info, (info) => model.load_fea_from_font_info(info)));
  // Written as an attribute: the style keeps its exact text, vendor properties included.
  createEffect(() => {
    const style = editor_textarea_style(state.highlighting_enabled());
    text_box?.setAttribute("style", style);
  });

  function open_modal_at_cursor(set_flag: (open: boolean) => void): void {
    if (!font_loaded()) return;
    const box = on_page(text_box);
    if (box) state.set_insert_position(box.selectionStart ?? 0);
    set_flag(true);
  }

  const set_row_width = create_row_width();
  const row_window = create_row_window();
  const fit_scroll_extent = create_scroll_extent(row_window.last_shown);

  // Answers whether both copies reached the text box's offset.
  function copy_scroll(box: HTMLTextAreaElement, numbers: HTMLDivElement): boolean {
    numbers.scrollTop = box.scrollTop;
    const layer = on_page(colour_layer);
    if (layer) {
      // Rows brought into view change where the layer's content ends, and so its tail.
      if (row_window.follow(box.scrollTop, box.clientHeight)) fit_scroll_extent(box, numbers, layer);
      if (box.scrollLeft > 0) set_row_width(box.scrollWidth);
      layer.scrollTop = box.scrollTop;
      layer.scrollLeft = box.scrollLeft;
    }
    const reached = (element: HTMLElement) => Math.abs(element.scrollTop - box.scrollTop) < 1;
    return reached(numbers) && (!layer || reached(layer));
  }

  function on_editor_scroll(): void {
    const box = on_page(text_box);
    const numbers = on_page(gutter);
    if (!box || !numbers) return;
    if (copy_scroll(box, numbers)) return;
    fit_scroll_extent(box, numbers, on_page(colour_layer));
    copy_scroll(box, numbers);
  }

  // The copies' scroll range follows the text box's whenever lines, rows or sizes change, once a frame.
  let fit_pending = false;
  function fit_at_next_frame(): void {
    if (fit_pending) return;
    fit_pending = true;
    next_animation_frame(() => {
      fit_pending = false;
      const box = on_page(text_box);
      const numbers = on_page(gutter);
      if (!box || !numbers) return;
      fit_scroll_extent(box, numbers, on_page(colour_layer));
      copy_scroll(box, numbers);
    });
  }
  createEffect(on(lines_in_text, fit_at_next_frame));
  let rows_shown = 0;
  function on_rows_written(): void {
    const rows = on_page(colour_layer)?.children.length ?? 0;
    if (rows === rows_shown) return;
    rows_shown = rows;
    fit_at_next_frame();
  }
  onMount(() => {
    if (typeof ResizeObserver !== "function" || !text_box) return;
    const resized = new ResizeObserver(fit_at_next_frame);
    resized.observe(text_box);
    onCleanup(() => resized.disconnect());
  });

  const operations: EditorOperations = {
    content: state.content,
    set_content: (text) => state.set_content(text),
    record_snapshot: model.record_snapshot,
    spawn_sync_and_highlight: model.spawn_sync_and_highlight,
    set_status_text: (text) => state.set_status_text(text),
    insert_position: state.insert_position,
  };
  const dialog = (show: Accessor<boolean>, set: (open: boolean) => void): DialogProps => ({
    show,
    close_modal: () => set(false),
    editor: operations,
  });

  return (
    <div class="editor-pane editor-container" ref={exact_style(ROOT_STYLE)}>
      <div class="editor-header-wrapper" ref={exact_style(HEADER_STYLE)}>
        <div class="editor-header-bar" ref={exact_style(HEADER_BAR_STYLE)}>
          <div class="tab-container">
            <span class="tab-active">Edit Feature File</span>
          </div>
          <EditorToolbar
            actions={{
              can_undo: model.can_undo,
              can_redo: model.can_redo,
              font_loaded,
              undo: model.undo,
              redo: model.redo,
              toggle_highlighting: () => state.set_highlighting_enabled(!state.highlighting_enabled()),
              open_script_language_modal: () => {
                if (font_loaded()) state.set_show_script_modal(true);
              },
              open_feature_modal: () => open_modal_at_cursor(state.set_show_feature_modal),
              open_lookup_modal: () => open_modal_at_cursor(state.set_show_lookup_modal),
              validate_fea: () => validate_fea(state.content(), state.set_status_text),
              run_parser: () => run_parser(state.content(), state.set_status_text),
            }}
          />
        </div>
        <div class="status-bar">
          <span class="status-text">{`Status: ${state.status_text()}`}</span>
        </div>
      </div>
      <div class="flex-grow flex relative overflow-hidden" ref={exact_style(EDITING_AREA_STYLE)}>
        <div
          class="w-12 text-gray-400 text-right pr-3 pt-4 select-none overflow-hidden font-mono text-xs leading-6 border-r border-gray-700"
          ref={(element) => {
            exact_style(PANEL_STYLE)(element);
            gutter = element;
          }}
        >
          <pre
            ref={(pre) => {
              numbers_text = document.createTextNode("");
              pre.appendChild(numbers_text);
            }}
          />
        </div>
        <div class="relative flex-grow h-full" ref={exact_style(PANEL_STYLE)}>
          <ColourLayer
            lines={state.highlighted_lines}
            ref={(element) => (colour_layer = element)}
            on_rows_written={on_rows_written}
            next_frame={next_animation_frame}
          />
          <textarea
            ref={text_box}
            class="absolute inset-0 w-full h-full p-4 resize-none outline-none font-mono text-sm leading-6 whitespace-pre overflow-auto z-10"
            spellcheck="false"
            value={state.content()}
            onInput={(event) => model.on_editor_input(event.currentTarget.value)}
            onScroll={on_editor_scroll}
          />
        </div>
      </div>
      <ScriptLanguageModal {...dialog(state.show_script_modal, state.set_show_script_modal)} />
      <FeatureModal {...dialog(state.show_feature_modal, state.set_show_feature_modal)} />
      <AddLookupModal {...dialog(state.show_lookup_modal, state.set_show_lookup_modal)} />
    </div>
  );
}
