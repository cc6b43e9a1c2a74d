// The editor's state and the operations on it, apart from its view: text, status, colouring,
// undo history and the loading of a font's feature text.
import { createSignal, onCleanup, type Accessor, type Setter } from "solid-js";

import type { HighlightedLine } from "../commands";
import type { FontInfo } from "../font_info";
import { reuse_rows } from "./colour_rows";
import { answer_editor_text } from "./editor_text_answer";
import { create_highlight_sync } from "./highlight_sync";
import type { BoundFunction } from "../bridge";

export interface Snapshot {
  text: string;
  // The text box's selection, in UTF-16 code units as the box reports it.
  selection_start: number;
  selection_end: number;
}

export const HISTORY_LIMIT = 100;
export const LOADED_STATUS = "Loaded FEA content";

export interface EditorState {
  content: Accessor<string>;
  set_content: Setter<string>;
  status_text: Accessor<string>;
  set_status_text: Setter<string>;
  highlighted_lines: Accessor<HighlightedLine[]>;
  highlighting_enabled: Accessor<boolean>;
  set_highlighting_enabled: Setter<boolean>;
  history: Accessor<Snapshot[]>;
  redo_stack: Accessor<Snapshot[]>;
  applying_snapshot: Accessor<boolean>;
  insert_position: Accessor<number>;
  set_insert_position: Setter<number>;
  show_script_modal: Accessor<boolean>;
  set_show_script_modal: Setter<boolean>;
  show_feature_modal: Accessor<boolean>;
  set_show_feature_modal: Setter<boolean>;
  show_lookup_modal: Accessor<boolean>;
  set_show_lookup_modal: Setter<boolean>;
}

export interface EditorModel {
  state: EditorState;
  can_undo: Accessor<boolean>;
  can_redo: Accessor<boolean>;
  record_snapshot: () => void;
  undo: () => void;
  redo: () => void;
  apply_snapshot: (snapshot: Snapshot) => void;
  spawn_sync_and_highlight: (text: string) => void;
  on_editor_input: (value: string) => void;
  load_fea_from_font_info: (info: FontInfo | undefined) => void;
}

export interface EditorEnvironment {
  // The text box while it is on the page.
  text_box: () => HTMLTextAreaElement | undefined;
  next_frame: (run: () => void) => void;
  invoke?: () => BoundFunction | undefined;
  // The bridge's core.answer; by default the page's.
  answer?: BoundFunction;
}

function selection_of(box: HTMLTextAreaElement | undefined): [number, number] {
  if (!box) return [0, 0];
  return [box.selectionStart ?? 0, box.selectionEnd ?? 0];
}

// Must run inside a reactive owner.
export function create_editor_model(env: EditorEnvironment): EditorModel {
  const [content, set_content] = createSignal("");
  const [status_text, set_status_text] = createSignal("Ready");
  const [highlighted_lines, set_highlighted_lines] = createSignal<HighlightedLine[]>([]);
  const [highlighting_enabled, set_highlighting_enabled] = createSignal(true);
  const [history, set_history] = createSignal<Snapshot[]>([]);
  const [redo_stack, set_redo_stack] = createSignal<Snapshot[]>([]);
  const [applying_snapshot, set_applying_snapshot] = createSignal(false);
  const [insert_position, set_insert_position] = createSignal(0);
  const [show_script_modal, set_show_script_modal] = createSignal(false);
  const [show_feature_modal, set_show_feature_modal] = createSignal(false);
  const [show_lookup_modal, set_show_lookup_modal] = createSignal(false);
  // The path of the font whose text the editor holds, to tell a reload from another font.
  let loaded_path: string | undefined;
  // The native side's load that text belongs to (0 before the first): named with every text sent.
  let loaded_load = 0;
  const load = () => loaded_load;

  const sync = create_highlight_sync(
    (lines) => set_highlighted_lines((shown) => reuse_rows(shown, lines)),
    load,
    env.invoke,
  );
  const spawn_sync_and_highlight = sync.spawn_sync_and_highlight;
  const text_answer = answer_editor_text(content, load, env.answer);
  onCleanup(text_answer.stop);

  function record_snapshot(): void {
    if (applying_snapshot()) return;
    const text = content();
    const [selection_start, selection_end] = selection_of(env.text_box());
    const past = history();
    if (past.length === 0 || past[past.length - 1].text !== text) {
      const next = [...past, { text, selection_start, selection_end }];
      set_history(next.length > HISTORY_LIMIT ? next.slice(next.length - HISTORY_LIMIT) : next);
    }
    set_redo_stack([]);
  }

  function apply_snapshot(snapshot: Snapshot): void {
    set_applying_snapshot(true);
    set_content(snapshot.text);
    spawn_sync_and_highlight(snapshot.text);
    env.next_frame(() => {
      const box = env.text_box();
      if (box) {
        try {
          box.focus();
          box.setSelectionRange(snapshot.selection_start, snapshot.selection_end);
        } catch {
          // a box that refuses the selection keeps its own
        }
      }
      set_applying_snapshot(false);
    });
  }

  function undo(): void {
    const past = history();
    if (past.length < 2) return;
    set_history(past.slice(0, -1));
    set_redo_stack([...redo_stack(), past[past.length - 1]]);
    apply_snapshot({ ...past[past.length - 2] });
  }

  function redo(): void {
    const stack = redo_stack();
    if (stack.length === 0) return;
    const top = stack[stack.length - 1];
    set_redo_stack(stack.slice(0, -1));
    set_history([...history(), top]);
    apply_snapshot(top);
  }

  function on_editor_input(value: string): void {
    set_content(value);
    record_snapshot();
    spawn_sync_and_highlight(value);
  }

  function load_fea_from_font_info(info: FontInfo | undefined): void {
    if (!info) return;
    const previous_path = loaded_path;
    loaded_path = info.path;
    // Whatever the editor keeps below, it is this load's text from now on.
    loaded_load = info.load;
    const text = info.feacontent;
    if (text === null) {
      // Another font without a feature file must not inherit this one's text: the next
      // keystroke would push it into that font.
      if (previous_path !== info.path) {
        set_content("");
        set_history([{ text: "", selection_start: 0, selection_end: 0 }]);
        set_redo_stack([]);
        sync.show_now([]);
      }
      return;
    }
    if (previous_path === info.path && !text_answer.reload_may_replace(content())) {
      // Keys typed while Save and Reload ran stay, unsaved: the native side hears of them now.
      spawn_sync_and_highlight(content());
      return;
    }
    set_applying_snapshot(true);
    set_content(text);
    set_history([{ text, selection_start: 0, selection_end: 0 }]);
    set_redo_stack([]);
    spawn_sync_and_highlight(text);
    set_status_text(LOADED_STATUS);
    set_applying_snapshot(false);
  }

  return {
    state: {
      content, set_content, status_text, set_status_text, highlighted_lines,
      highlighting_enabled, set_highlighting_enabled, history, redo_stack, applying_snapshot,
      insert_position, set_insert_position,
      show_script_modal, set_show_script_modal,
      show_feature_modal, set_show_feature_modal,
      show_lookup_modal, set_show_lookup_modal,
    },
    can_undo: () => history().length > 1,
    can_redo: () => redo_stack().length > 0,
    record_snapshot,
    undo,
    redo,
    apply_snapshot,
    spawn_sync_and_highlight,
    on_editor_input,
    load_fea_from_font_info,
  };
}
