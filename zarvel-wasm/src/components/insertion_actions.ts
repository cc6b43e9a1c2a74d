// The dialogs' add actions: write the new text into the editor, record it for undo, send it to
// the native side and colour it, then say what was added.
import type { EditorOperations } from "./editor_operations";
import { feature_block_text, language_system_text, lookup_block_text } from "./insertion_text";

function apply(editor: EditorOperations, text: string, status: string): void {
  editor.set_content(text);
  editor.record_snapshot();
  editor.spawn_sync_and_highlight(text);
  editor.set_status_text(status);
}

export function insert_language_system(editor: EditorOperations, script: string, language: string): void {
  apply(editor, language_system_text(editor.content(), script, language), `Added languagesystem ${script} ${language}`);
}

export function insert_feature_block(editor: EditorOperations, tag: string, script: string, language: string): void {
  const text = feature_block_text(editor.content(), editor.insert_position(), tag, script, language);
  apply(editor, text, `Added feature ${tag}`);
}

export function insert_lookup_block(
  editor: EditorOperations,
  name: string,
  type_label: string,
  feature_tag: string,
): void {
  const text = lookup_block_text(editor.content(), editor.insert_position(), name, type_label, feature_tag);
  apply(editor, text, `Added lookup ${name}`);
}
