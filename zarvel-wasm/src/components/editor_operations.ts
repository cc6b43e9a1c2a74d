// What the editor lends its insertion dialogs and checks: its text, its history, its
// native sync, its status line and the caret captured when a dialog was opened.
import type { Accessor } from "solid-js";

export interface EditorOperations {
  content: Accessor<string>;
  set_content: (text: string) => void;
  record_snapshot: () => void;
  spawn_sync_and_highlight: (text: string) => void;
  set_status_text: (text: string) => void;
  // Caret offset in UTF-16 code units, as the text box reports it.
  insert_position: Accessor<number>;
}

// One insertion dialog as the editor mounts it: its open flag and the action that clears it.
export interface DialogProps {
  show: Accessor<boolean>;
  close_modal: () => void;
  editor: EditorOperations;
}
