// Hands the editor's text to the native side when it asks, before it saves, compiles, exports or
// asks about unsaved changes. The shell's bridge asks only once the page has handled every key
// typed before the request, so the text handed over holds all of them, even when the texts pushed
// after each edit are still on their way. It names the font's load the text belongs to, so a text
// of the font shown before is never taken for the one the native side has opened since.
import { call, find_answer, page_window, type BoundFunction } from "../bridge";
import { PAGE_REQUESTS } from "../protocol";

export interface EditorTextAnswer {
  // Whether a reload of the same font may put its text in place of `current`. Not when keys were
  // typed after the text was last handed over: the reload brings back the saved text without them.
  reload_may_replace: (current: string) => boolean;
  stop: () => void;
}

function page_answer(): BoundFunction | undefined {
  const win = page_window();
  return win ? find_answer(win) : undefined;
}

export function answer_editor_text(
  content: () => string,
  load: () => number,
  answer: BoundFunction | undefined = page_answer(),
): EditorTextAnswer {
  let handed: string | undefined;
  let stop: () => void = () => {};
  if (answer) {
    try {
      const stopper = call(answer, PAGE_REQUESTS.editor_text, () => {
        handed = content();
        return { content: handed, load: load() };
      });
      if (typeof stopper === "function") stop = stopper as () => void;
    } catch {
      // without an answerer the native side goes by the pushed texts
    }
  }
  return {
    reload_may_replace: (current) => handed === undefined || current === handed,
    stop: () => stop(),
  };
}
