// The editor's toolbar: history, colouring, the three insertion dialogs and the two checks.
import { type Accessor, type JSX } from "solid-js";

import { Icon, IconKind } from "./icons";

const ENABLED = "btn-primary btn-icon";
const GHOST = "toolbar-ghost-btn";

export interface EditorToolbarActions {
  can_undo: Accessor<boolean>;
  can_redo: Accessor<boolean>;
  font_loaded: Accessor<boolean>;
  undo: () => void;
  redo: () => void;
  toggle_highlighting: () => void;
  open_script_language_modal: () => void;
  open_feature_modal: () => void;
  open_lookup_modal: () => void;
  validate_fea: () => void;
  run_parser: () => void;
}

function ToolbarButton(props: {
  title: string;
  kind: IconKind;
  when?: Accessor<boolean>;
  on_click: () => void;
  children?: (icon: JSX.Element) => JSX.Element;
}): JSX.Element {
  const enabled = () => props.when?.() ?? true;
  const icon = <Icon kind={props.kind} class="" />;
  return (
    <button
      class={enabled() ? ENABLED : GHOST}
      title={props.title}
      disabled={!enabled()}
      onClick={() => props.on_click()}
    >
      {props.children ? props.children(icon) : icon}
    </button>
  );
}

export function EditorToolbar(props: { actions: EditorToolbarActions }): JSX.Element {
  const a = props.actions;
  return (
    <div class="actions-container" style={{ display: "flex", gap: "8px", "align-items": "center" }}>
      <ToolbarButton title="Undo" kind={IconKind.Undo} when={a.can_undo} on_click={a.undo} />
      <ToolbarButton title="Redo" kind={IconKind.Redo} when={a.can_redo} on_click={a.redo} />
      <ToolbarButton title="Toggle Syntax Highlighting" kind={IconKind.Highlight} on_click={a.toggle_highlighting} />
      <div class="divider" />
      <ToolbarButton title="Add Script" kind={IconKind.AddScript} when={a.font_loaded} on_click={a.open_script_language_modal} />
      <ToolbarButton title="Add Feature" kind={IconKind.AddFeature} when={a.font_loaded} on_click={a.open_feature_modal} />
      <ToolbarButton title="Add Lookup" kind={IconKind.AddLookup} when={a.font_loaded} on_click={a.open_lookup_modal} />
      <div class="divider" />
      <ToolbarButton title="Validate" kind={IconKind.Validate} on_click={a.validate_fea} />
      <ToolbarButton title="Run Parser" kind={IconKind.RunParser} on_click={a.run_parser}>
        {(icon) => <div class="icon-white">{icon}</div>}
      </ToolbarButton>
    </div>
  );
}
