// The colour theme: the stored choice wins; without one the system preference decides.

export const THEME_KEY = "theme";

function storage(win: Window): Storage | null {
  try {
    return win.localStorage ?? null;
  } catch {
    return null;
  }
}

export function initialIsDark(win: Window | undefined): boolean {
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
export function applyTheme(win: Window | undefined, isDark: boolean): void {
  if (!win) return;
  try {
    const root = win.document?.documentElement;
    if (root) root.classList.toggle("dark", isDark);
  } catch {
    // ignored
  }
  try {
    storage(win)?.setItem(THEME_KEY, isDark ? "dark" : "light");
  } catch {
    // ignored
  }
}
