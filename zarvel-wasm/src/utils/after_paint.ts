// Waiting for the page to paint what it has drawn before a long task starts.
import { page_window } from "../bridge";

// A hidden page paints no frames: past this wait, go on without one.
export const PAINT_WAIT_LIMIT_MS = 100;

// Settles once the next frame has been painted, so that a long task started then (building the
// glyph grid) never holds that frame back. Animation-frame callbacks run before their frame is
// styled, laid out and painted; a task queued from one runs after.
export function after_next_paint(win: Window | undefined = page_window(), limit_ms = PAINT_WAIT_LIMIT_MS): Promise<void> {
  return new Promise((resolve) => {
    if (!win || typeof win.requestAnimationFrame !== "function") {
      setTimeout(resolve, 0);
      return;
    }
    const limit = win.setTimeout(resolve, limit_ms);
    win.requestAnimationFrame(() =>
      win.setTimeout(() => {
        win.clearTimeout(limit);
        resolve();
      }, 0),
    );
  });
}
