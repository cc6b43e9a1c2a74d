// Sends each edit's text to the native side and colours it. Answers may arrive in any order:
// each sync carries a sequence number, and an answer is shown only when its text is newer
// than the one whose colouring is shown, so a late old answer never covers a newer one.
import { find_invoke, page_window, type BoundFunction } from "../bridge";
import { highlight_fea, update_fea_content, type HighlightedLine } from "../commands";

export interface HighlightSync {
  spawn_sync_and_highlight: (text: string) => void;
  // Shows the given colouring now and makes every answer still under way outdated.
  show_now: (lines: HighlightedLine[]) => void;
}

function page_invoke(): BoundFunction | undefined {
  const win = page_window();
  return win ? find_invoke(win) : undefined;
}

// `load` answers the font's load the editor's text belongs to (FontInfo.load).
export function create_highlight_sync(
  show: (lines: HighlightedLine[]) => void,
  load: () => number,
  invoke: () => BoundFunction | undefined = page_invoke,
): HighlightSync {
  let sent = 0;
  let shown = 0;

  async function sync_and_highlight(text: string, sequence: number): Promise<void> {
    const bound = invoke();
    if (!bound) return;
    try {
      const stored = update_fea_content(bound, text, load());
      if (stored instanceof Promise) stored.catch(() => {});
    } catch {
      // the store's answer is not awaited, nor its failure reported
    }
    try {
      const lines = await highlight_fea(bound, text);
      if (sequence <= shown) return;
      shown = sequence;
      show(lines);
    } catch {
      // refused, failed or misshapen: the layer keeps its last colouring
    }
  }

  return {
    spawn_sync_and_highlight: (text) => void sync_and_highlight(text, ++sent),
    show_now: (lines) => {
      shown = ++sent;
      show(lines);
    },
  };
}
