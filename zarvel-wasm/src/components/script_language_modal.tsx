// Adds a "languagesystem" statement for a registered script and language at the top of the text.
import { createSignal, type JSX } from "solid-js";

import { language_tags, script_tags } from "../data/tag_registries";
import { ChoiceField, DialogFrame } from "./dialog_frame";
import type { DialogProps } from "./editor_operations";
import { insert_language_system } from "./insertion_actions";
import { tag_options } from "./insertion_text";

const script_options = tag_options(script_tags);
const language_options = tag_options(language_tags);

export function ScriptLanguageModal(props: DialogProps): JSX.Element {
  const [script_tag, set_script_tag] = createSignal("");
  const [language_tag, set_language_tag] = createSignal("");
  const both_fields_filled = () => script_tag() !== "" && language_tag() !== "";

  const close = () => {
    set_script_tag("");
    set_language_tag("");
    props.close_modal();
  };
  const submit_script_language = () => {
    if (!both_fields_filled()) return;
    insert_language_system(props.editor, script_tag(), language_tag());
    close();
  };

  return (
    <DialogFrame
      title="Add Script & Language"
      primary_label="Add LanguageSystem"
      show={props.show}
      can_submit={both_fields_filled}
      on_submit={submit_script_language}
      on_dismiss={close}
    >
      <ChoiceField
        label="Script"
        placeholder="Select a script..."
        options={() => script_options}
        value={script_tag}
        set_value={set_script_tag}
      />
      <ChoiceField
        label="Language"
        placeholder="Select a language..."
        options={() => language_options}
        value={language_tag}
        set_value={set_language_tag}
      />
    </DialogFrame>
  );
}
