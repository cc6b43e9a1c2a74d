// The colour theme: the stored choice wins; without one the system preference decides.

export const THEME_KEY = "theme";

function storage(win: Window): Storage | null {
  try {
    return win.localStorage ?? null;
  } catch {
    return null;
  }
}

export function initial_is_dark(win: Window | undefined): boolean {
  if (!win) return false;
  try {
    const stored = storage(win)?.getItem(THEME_KEY);
    if (stored === "dark") return true;
    if (stored === "light") return false;
  } catch {
    // unreadable storage: fall back to the system preference
  }
  try {
    return win.matchMedia("(prefers-color-scheme: dark)").matches;
  } catch {
    return false;
  }
}

// Failures are ignored: the page keeps whatever theme it has.
export function apply_theme(win: Window | undefined, is_dark: boolean): void {
  if (!win) return;
  try {
    const root = win.document?.documentElement;
    if (root) root.classList.toggle("dark", is_dark);
  } catch {
    // ignored
  }
  try {
    storage(win)?.setItem(THEME_KEY, is_dark ? "dark" : "light");
  } catch {
    // ignored
  }
}
