// The error toast: shown while the page holds an error text; it has no close button.
import { Show, type Accessor, type JSX } from "solid-js";

export function ErrorToast(props: { error_message: Accessor<string | undefined> }): JSX.Element {
  return (
    <Show when={props.error_message() !== undefined}>
      <div class="error-toast">
        <div class="font-bold mb-1">{"Compilation Error "}</div>
        {props.error_message() ?? ""}
      </div>
    </Show>
  );
}
