import { createSignal, type Component } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { DialogProps, EditorOperations } from "./editor_operations";
import { FeatureModal } from "./feature_modal";
import { AddLookupModal } from "./lookup_modal";
import { ScriptLanguageModal } from "./script_language_modal";

const SVG_NS = "http://www.w3.org/2000/svg";

// jsdom has no modal dialogs; these stand in with the open attribute the browser would set.
const native_show_modal = HTMLDialogElement.prototype.showModal;
const native_close = HTMLDialogElement.prototype.close;
beforeEach(() => {
  HTMLDialogElement.prototype.showModal = function (this: HTMLDialogElement) {
    this.setAttribute("open", "");
  };
  HTMLDialogElement.prototype.close = function (this: HTMLDialogElement) {
    this.removeAttribute("open");
  };
});

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  dispose = undefined;
  document.body.replaceChildren();
  HTMLDialogElement.prototype.showModal = native_show_modal;
  HTMLDialogElement.prototype.close = native_close;
});

interface Mounted {
  dialog: HTMLDialogElement;
  show: () => boolean;
  set_show: (open: boolean) => void;
  content: () => string;
  set_content: (text: string) => void;
  status: () => string;
  calls: string[];
}

function mount(Modal: Component<DialogProps>, text = "", caret = 0): Mounted {
  const [show, set_show] = createSignal(false);
  const [content, set_content] = createSignal(text);
  const [status, set_status] = createSignal("Ready");
  const calls: string[] = [];
  const editor: EditorOperations = {
    content,
    set_content: (t) => {
      calls.push("set_content");
      set_content(t);
    },
    record_snapshot: () => calls.push("record_snapshot"),
    spawn_sync_and_highlight: (t) => calls.push(`sync ${t === content() ? "new text" : "old text"}`),
    set_status_text: (s) => {
      calls.push("set_status_text");
      set_status(s);
    },
    insert_position: () => caret,
  };
  dispose = render(() => <Modal show={show} close_modal={() => set_show(false)} editor={editor} />, document.body);
  const dialog = document.querySelector("dialog")!;
  return { dialog, show, set_show, content, set_content, status, calls };
}

const selects = (m: Mounted) => Array.from(m.dialog.querySelectorAll("select"));
const button = (m: Mounted, text: string) =>
  Array.from(m.dialog.querySelectorAll("button")).find((b) => b.textContent === text)!;
const primary = (m: Mounted) => m.dialog.querySelector<HTMLButtonElement>(".btn-primary")!;
const choose = (select: HTMLSelectElement, value: string) => {
  select.value = value;
  select.dispatchEvent(new Event("change", { bubbles: true }));
};
const type_into = (input: HTMLInputElement, value: string) => {
  input.value = value;
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
const option_texts = (select: HTMLSelectElement) => Array.from(select.options, (o) => o.text);

const LANGUAGE_SYSTEMS = "languagesystem latn dflt;\nlanguagesystem DFLT dflt;\n";

interface DialogCase {
  name: string;
  Modal: Component<DialogProps>;
  text: string;
  title: string;
  primary: string;
  labels: string[];
  hints: string[];
  fill: (m: Mounted) => void;
}

const DIALOGS: DialogCase[] = [
  {
    name: "ScriptLanguageModal",
    Modal: ScriptLanguageModal,
    text: "",
    title: "Add Script & Language",
    primary: "Add LanguageSystem",
    labels: ["Script", "Language"],
    hints: [],
    fill: (m) => {
      choose(selects(m)[0], "latn");
      choose(selects(m)[1], "TRK ");
    },
  },
  {
    name: "FeatureModal",
    Modal: FeatureModal,
    text: LANGUAGE_SYSTEMS,
    title: "Add Feature Block",
    primary: "Add Feature",
    labels: ["Feature", "Language System"],
    hints: ["Only language systems defined in this file are shown."],
    fill: (m) => {
      choose(selects(m)[0], "liga");
      choose(selects(m)[1], "latn dflt");
    },
  },
  {
    name: "AddLookupModal",
    Modal: AddLookupModal,
    text: "",
    title: "Add Lookup",
    primary: "Add Lookup",
    labels: ["Lookup Name", "Lookup Type", "Add to Feature (Optional)"],
    hints: ["If selected, a reference will be added to the feature block."],
    fill: (m) => {
      type_into(m.dialog.querySelector("input")!, "x");
      choose(selects(m)[0], "Single Substitution");
    },
  },
];

// The state every closing must leave: placeholders chosen, the name empty, the button disabled.
function expect_empty(m: Mounted) {
  for (const select of selects(m)) expect(select.value).toBe("");
  for (const select of selects(m)) expect(select.selectedIndex).toBe(0);
  const input = m.dialog.querySelector("input");
  if (input) expect(input.value).toBe("");
  expect(primary(m).disabled).toBe(true);
}

describe.each(DIALOGS)("$name", (c) => {
  it("draws the common frame", () => {
    const m = mount(c.Modal, c.text);
    expect(m.dialog.className).toBe("modal-content p-0 overflow-hidden");
    expect(m.dialog.querySelector(".pane-header > span.pane-title.text-base")!.textContent).toBe(c.title);
    const close = m.dialog.querySelector<HTMLButtonElement>(".pane-header > button.icon-btn")!;
    expect(close.title).toBe("Close");
    const cross = close.querySelector("svg")!;
    expect(cross.namespaceURI).toBe(SVG_NS);
    expect(cross.getAttribute("class")).toBe("w-5 h-5");
    expect(cross.querySelector("path")!.getAttribute("d")).toBe("M6 18L18 6M6 6l12 12");
    const blocks = Array.from(m.dialog.querySelectorAll(".p-6.space-y-5 > div.flex.flex-col.gap-2"));
    expect(blocks.map((b) => b.querySelector("label")!.textContent)).toEqual(c.labels);
    expect(Array.from(m.dialog.querySelectorAll("p.text-xs"), (p) => p.textContent)).toEqual(c.hints);
    for (const select of selects(m)) {
      expect(select.parentElement!.className).toBe("relative");
      expect(select.nextElementSibling!.querySelector("path")!.getAttribute("d")).toBe("M19.5 8.25l-7.5 7.5-7.5-7.5");
    }
    const footer = m.dialog.lastElementChild!;
    expect(Array.from(footer.children, (b) => [b.className, b.textContent])).toEqual([
      ["btn-secondary", "Cancel"],
      ["btn-primary disabled:opacity-50 disabled:cursor-not-allowed", c.primary],
    ]);
  });

  it("is shown modal while its flag is set and closed when it is cleared", () => {
    const m = mount(c.Modal, c.text);
    expect(m.dialog.open).toBe(false);
    m.set_show(true);
    expect(m.dialog.open).toBe(true);
    m.set_show(false);
    expect(m.dialog.open).toBe(false);
  });

  it("enables its primary button only with both required fields filled", () => {
    const m = mount(c.Modal, c.text);
    m.set_show(true);
    expect(primary(m).disabled).toBe(true);
    primary(m).click();
    expect(m.calls).toEqual([]);
    c.fill(m);
    expect(primary(m).disabled).toBe(false);
  });

  it.each([
    ["Close", (m: Mounted) => button(m, "").click(), false],
    ["Cancel", (m: Mounted) => button(m, "Cancel").click(), false],
    ["Escape", (m: Mounted) => m.dialog.dispatchEvent(new Event("cancel", { cancelable: true })), true],
    ["the browser's own close", (m: Mounted) => m.dialog.dispatchEvent(new Event("close")), false],
  ])("closes by %s without adding and opens again empty", (_way, dismiss, is_cancel_event) => {
    const m = mount(c.Modal, c.text);
    m.set_show(true);
    c.fill(m);
    let default_prevented = false;
    m.dialog.addEventListener("cancel", (event) => (default_prevented = event.defaultPrevented));
    dismiss(m);
    expect(default_prevented).toBe(is_cancel_event);
    expect(m.show()).toBe(false);
    expect(m.dialog.open).toBe(false);
    expect(m.content()).toBe(c.text);
    expect(m.calls).toEqual([]);
    m.set_show(true);
    expect_empty(m);
  });

  it("adds through the editor in order, then empties and closes", () => {
    const m = mount(c.Modal, c.text);
    m.set_show(true);
    c.fill(m);
    primary(m).click();
    expect(m.calls).toEqual(["set_content", "record_snapshot", "sync new text", "set_status_text"]);
    expect(m.show()).toBe(false);
    m.set_show(true);
    expect_empty(m);
  });
});

describe("placeholders", () => {
  it.each([
    [ScriptLanguageModal, ["Select a script...", "Select a language..."]],
    [FeatureModal, ["Select a feature...", "Select target system..."]],
    [AddLookupModal, ["Select lookup type..."]],
  ])("are disabled, selected and empty: %#", (Modal, texts) => {
    const m = mount(Modal, LANGUAGE_SYSTEMS);
    const placeholders = selects(m)
      .map((s) => s.options[0])
      .filter((o) => o.disabled);
    expect(placeholders.map((o) => o.text)).toEqual(texts);
    for (const option of placeholders) {
      expect(option.value).toBe("");
      expect(option.hasAttribute("selected")).toBe(true);
    }
  });
});

describe("ScriptLanguageModal", () => {
  it("offers every registry row and inserts at the top whatever the caret", () => {
    const m = mount(ScriptLanguageModal, "feature liga {\n} liga;\n", 12);
    m.set_show(true);
    const [script, language] = selects(m);
    expect(script.options).toHaveLength(188);
    expect(language.options).toHaveLength(682);
    expect(option_texts(language)).toContain("Turkish (TRK )");
    choose(script, "latn");
    choose(language, "TRK ");
    primary(m).click();
    expect(m.content()).toBe("languagesystem latn TRK ;\nfeature liga {\n} liga;\n");
    expect(m.status()).toBe("Added languagesystem latn TRK ");
  });
});

describe("FeatureModal", () => {
  it("offers the file's language systems as the text changes", () => {
    const m = mount(FeatureModal, "");
    m.set_show(true);
    const [feature, system] = selects(m);
    expect(option_texts(system)).toEqual(["Select target system..."]);
    choose(feature, "liga");
    expect(primary(m).disabled).toBe(true);
    m.set_content(LANGUAGE_SYSTEMS);
    expect(option_texts(system)).toEqual(["Select target system...", "DFLT dflt", "latn dflt"]);
    expect(option_texts(feature)).toContain("Character Variant 1 \u2013 Character Variant 99 (cv01)");
  });

  it("inserts the block at the caret captured at opening", () => {
    const text = `# café\n${LANGUAGE_SYSTEMS}`;
    const m = mount(FeatureModal, text, 6);
    m.set_show(true);
    choose(selects(m)[0], "smcp");
    choose(selects(m)[1], "DFLT dflt");
    primary(m).click();
    expect(m.content()).toBe(
      `# café\nfeature smcp {\n script DFLT; language dflt;\n # rules or lookup name here\n} smcp;\n\n${LANGUAGE_SYSTEMS}`,
    );
    expect(m.status()).toBe("Added feature smcp");
  });
});

describe("AddLookupModal", () => {
  it("offers None first, then the file's feature blocks, and adds the reference", () => {
    const text = "feature liga {\n} liga;\nfeature kern { # pairs\n} kern;\n";
    const m = mount(AddLookupModal, text, text.length);
    m.set_show(true);
    const [type, target] = selects(m);
    expect(option_texts(type)[1]).toBe("Single Substitution (sub x by y)");
    expect(option_texts(target)).toEqual(["None (Top Level)", "liga"]);
    expect(target.options[0].disabled).toBe(false);
    expect(target.options[0].hasAttribute("selected")).toBe(false);
    type_into(m.dialog.querySelector("input")!, "x");
    choose(type, "Single Substitution");
    choose(target, "liga");
    primary(m).click();
    expect(m.content()).toBe(
      "feature liga {\n    lookup x;\n} liga;\nfeature kern { # pairs\n} kern;\n" +
        "\nlookup x {\n # Single Substitution rules go here\n} x;\n",
    );
    expect(m.status()).toBe("Added lookup x");
  });
});

describe("dialog that cannot be shown", () => {
  it("ignores the failure and still closes through its flag", () => {
    HTMLDialogElement.prototype.showModal = () => {
      throw new DOMException("not allowed", "InvalidStateError");
    };
    const m = mount(ScriptLanguageModal);
    m.set_show(true);
    expect(m.dialog.open).toBe(false);
    button(m, "Cancel").click();
    expect(m.show()).toBe(false);
  });
});
