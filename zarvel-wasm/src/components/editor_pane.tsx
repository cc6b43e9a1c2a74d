// The centre pane: the editor, with the buttons that restore a collapsed side.
import { Show, type JSX } from "solid-js";

import type { PageStore } from "../store";
import { Editor } from "./editor";

export function EditorPane(props: { store: PageStore }): JSX.Element {
  const store = props.store;
  return (
    <div
      class="editor-pane"
      style={{ display: "flex", "flex-direction": "column", height: "100%", position: "relative", overflow: "hidden" }}
    >
      <Show when={store.left_collapsed()}>
        <button
          class="absolute left-0 top-4 bg-blue-600 p-1 rounded-r z-10 hover:bg-blue-500"
          onClick={() => store.set_left_collapsed(false)}
        >
          »
        </button>
      </Show>
      <div style={{ flex: "1", display: "flex", "flex-direction": "column" }}>
        <Editor font_info={store.font_info} />
      </div>
      <Show when={store.right_collapsed()}>
        <button
          class="absolute right-0 top-4 bg-blue-600 p-1 rounded-l z-10 hover:bg-blue-500"
          onClick={() => store.set_right_collapsed(false)}
        >
          «
        </button>
      </Show>
    </div>
  );
}
