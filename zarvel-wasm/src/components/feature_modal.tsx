// Adds a feature block at the caret for one of the language systems the text declares.
import { createMemo, createSignal, type JSX } from "solid-js";

import { feature_tags } from "../data/tag_registries";
import { ChoiceField, DialogFrame } from "./dialog_frame";
import type { DialogProps } from "./editor_operations";
import { insert_feature_block } from "./insertion_actions";
import { language_system_options, tag_options } from "./insertion_text";

const feature_options = tag_options(feature_tags);

export function FeatureModal(props: DialogProps): JSX.Element {
  const [feature_tag, set_feature_tag] = createSignal("");
  const [language_system, set_language_system] = createSignal("");
  const both_fields_filled = () => feature_tag() !== "" && language_system() !== "";
  // Read from the text only while open, so typing in a long file does not rescan it for a hidden list.
  const system_options = createMemo(() =>
    props.show()
      ? language_system_options(props.editor.content()).map((system) => ({ value: system, text: system }))
      : [],
  );

  const close = () => {
    set_feature_tag("");
    set_language_system("");
    props.close_modal();
  };
  const submit_feature = () => {
    if (!both_fields_filled()) return;
    const parts = language_system().split(/\s+/).filter((part) => part !== "");
    if (parts.length === 2) insert_feature_block(props.editor, feature_tag(), parts[0], parts[1]);
    close();
  };

  return (
    <DialogFrame
      title="Add Feature Block"
      primary_label="Add Feature"
      show={props.show}
      can_submit={both_fields_filled}
      on_submit={submit_feature}
      on_dismiss={close}
    >
      <ChoiceField
        label="Feature"
        placeholder="Select a feature..."
        options={() => feature_options}
        value={feature_tag}
        set_value={set_feature_tag}
      />
      <ChoiceField
        label="Language System"
        placeholder="Select target system..."
        hint="Only language systems defined in this file are shown."
        options={system_options}
        value={language_system}
        set_value={set_language_system}
      />
    </DialogFrame>
  );
}
