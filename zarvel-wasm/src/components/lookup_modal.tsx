// Adds a lookup block at the caret and, optionally, a reference to it in a feature block.
import { createMemo, createSignal, type JSX } from "solid-js";

import { ChoiceField, DialogFrame, TextField } from "./dialog_frame";
import type { DialogProps } from "./editor_operations";
import { insert_lookup_block } from "./insertion_actions";
import { defined_feature_tags, lookup_type_choices } from "./insertion_text";

const type_options = lookup_type_choices.map((choice) => ({
  value: choice.label,
  text: `${choice.label} (${choice.example})`,
}));

export function AddLookupModal(props: DialogProps): JSX.Element {
  const [lookup_name, set_lookup_name] = createSignal("");
  const [lookup_type, set_lookup_type] = createSignal("");
  const [target_feature, set_target_feature] = createSignal("");
  const both_fields_filled = () => lookup_name() !== "" && lookup_type() !== "";
  // Read from the text only while open, so typing in a long file does not rescan it for a hidden list.
  const feature_tag_options = createMemo(() =>
    props.show() ? defined_feature_tags(props.editor.content()).map((tag) => ({ value: tag, text: tag })) : [],
  );

  const close = () => {
    set_lookup_name("");
    set_lookup_type("");
    set_target_feature("");
    props.close_modal();
  };
  const submit_lookup = () => {
    if (!both_fields_filled()) return;
    insert_lookup_block(props.editor, lookup_name(), lookup_type(), target_feature());
    close();
  };

  return (
    <DialogFrame
      title="Add Lookup"
      primary_label="Add Lookup"
      show={props.show}
      can_submit={both_fields_filled}
      on_submit={submit_lookup}
      on_dismiss={close}
    >
      <TextField label="Lookup Name" placeholder="e.g. liga_standard" value={lookup_name} set_value={set_lookup_name} />
      <ChoiceField
        label="Lookup Type"
        placeholder="Select lookup type..."
        options={() => type_options}
        value={lookup_type}
        set_value={set_lookup_type}
      />
      <ChoiceField
        label="Add to Feature (Optional)"
        none_option="None (Top Level)"
        hint="If selected, a reference will be added to the feature block."
        options={feature_tag_options}
        value={target_feature}
        set_value={set_target_feature}
      />
    </DialogFrame>
  );
}
