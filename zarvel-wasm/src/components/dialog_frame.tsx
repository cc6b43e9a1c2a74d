// The frame the insertion dialogs share: a modal dialog element that follows its open flag,
// a header with a close button, field blocks and a footer with Cancel and the primary button.
import { createEffect, createSignal, For, on, Show, type Accessor, type JSX } from "solid-js";

const INPUT_CLASS =
  "w-full p-2 rounded bg-[var(--bg-input)] text-[var(--text-main)] border border-[var(--border-color)] " +
  "focus:outline-none focus:border-[var(--accent-primary)] focus:ring-1 focus:ring-[var(--accent-primary)]";

export interface DialogFrameProps {
  title: string;
  primary_label: string;
  show: Accessor<boolean>;
  can_submit: Accessor<boolean>;
  on_submit: () => void;
  // Empties the fields and clears the open flag.
  on_dismiss: () => void;
  children: JSX.Element;
}

export function DialogFrame(props: DialogFrameProps): JSX.Element {
  let dialog: HTMLDialogElement | undefined;
  createEffect(() => {
    const open = props.show();
    if (!dialog) return;
    try {
      if (open && !dialog.open) dialog.showModal();
      else if (!open && dialog.open) dialog.close();
    } catch {
      // A dialog that cannot be shown or closed stays as it is; the flag still rules the next try.
    }
  });
  // Each opening gets new field controls. WebKit remembers a select's last user choice across
  // programmatic resets and fires no change event when that option is picked again, so after
  // Escape a reused select would show the choice while the field stayed empty.
  const [opening, set_opening] = createSignal({});
  createEffect(
    on(props.show, (open, was_open) => {
      if (open && !was_open) set_opening({});
    }, { defer: true }),
  );
  const on_cancel = (event: Event) => {
    event.preventDefault();
    props.on_dismiss();
  };
  // Closed by the browser itself (a cancel it does not let the page refuse): the flag and fields
  // must follow, or the toolbar could never open the dialog again.
  const on_close = () => {
    if (props.show()) props.on_dismiss();
  };
  return (
    <dialog ref={dialog} class="modal-content p-0 overflow-hidden" onCancel={on_cancel} onClose={on_close}>
      <div class="pane-header">
        <span class="pane-title text-base">{props.title}</span>
        <button class="icon-btn" title="Close" onClick={() => props.on_dismiss()}>
          <svg fill="none" viewBox="0 0 24 24" stroke-width="1.5" stroke="currentColor" class="w-5 h-5">
            <path stroke-linecap="round" stroke-linejoin="round" d="M6 18L18 6M6 6l12 12" />
          </svg>
        </button>
      </div>
      <div class="p-6 space-y-5">
        <Show when={opening()} keyed>
          {(_opening) => props.children}
        </Show>
      </div>
      <div class="bg-[var(--bg-toolbar)] px-6 py-4 flex justify-end gap-3 border-t border-[var(--border-color)]">
        <button class="btn-secondary" onClick={() => props.on_dismiss()}>
          Cancel
        </button>
        <button
          class="btn-primary disabled:opacity-50 disabled:cursor-not-allowed"
          disabled={!props.can_submit()}
          onClick={() => props.can_submit() && props.on_submit()}
        >
          {props.primary_label}
        </button>
      </div>
    </dialog>
  );
}

function FieldBlock(props: { label: string; hint?: string; children: JSX.Element }): JSX.Element {
  return (
    <div class="flex flex-col gap-2">
      <label class="text-sm font-medium text-[var(--text-main)]">{props.label}</label>
      {props.children}
      <Show when={props.hint}>
        <p class="text-xs text-[var(--text-muted)]">{props.hint}</p>
      </Show>
    </div>
  );
}

export interface ChoiceOption {
  value: string;
  text: string;
}

export interface ChoiceFieldProps {
  label: string;
  hint?: string;
  // A disabled, initially selected option with an empty value.
  placeholder?: string;
  // A selectable first option with an empty value (standing for "none").
  none_option?: string;
  options: Accessor<readonly ChoiceOption[]>;
  value: Accessor<string>;
  set_value: (value: string) => void;
}

export function ChoiceField(props: ChoiceFieldProps): JSX.Element {
  let select: HTMLSelectElement | undefined;
  // After the options, so a value whose option has just appeared is still shown as chosen.
  createEffect(() => {
    props.options();
    const value = props.value();
    if (select && select.value !== value) select.value = value;
  });
  return (
    <FieldBlock label={props.label} hint={props.hint}>
      <div class="relative">
        <select
          ref={select}
          class={`${INPUT_CLASS} appearance-none`}
          onChange={(event) => props.set_value(event.currentTarget.value)}
        >
          <Show when={props.placeholder}>
            <option value="" disabled selected>
              {props.placeholder}
            </option>
          </Show>
          <Show when={props.none_option}>
            <option value="">{props.none_option}</option>
          </Show>
          <For each={props.options()}>{(option) => <option value={option.value}>{option.text}</option>}</For>
        </select>
        <div class="pointer-events-none absolute inset-y-0 right-0 flex items-center px-2 text-[var(--text-muted)]">
          <svg fill="none" viewBox="0 0 24 24" stroke-width="1.5" stroke="currentColor" class="w-4 h-4">
            <path stroke-linecap="round" stroke-linejoin="round" d="M19.5 8.25l-7.5 7.5-7.5-7.5" />
          </svg>
        </div>
      </div>
    </FieldBlock>
  );
}

export function TextField(props: {
  label: string;
  placeholder: string;
  value: Accessor<string>;
  set_value: (value: string) => void;
}): JSX.Element {
  return (
    <FieldBlock label={props.label}>
      <input
        type="text"
        class={INPUT_CLASS}
        placeholder={props.placeholder}
        value={props.value()}
        onInput={(event) => props.set_value(event.currentTarget.value)}
      />
    </FieldBlock>
  );
}
