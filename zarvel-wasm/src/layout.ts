// Pane geometry of the three-column page.

export const INITIAL_LEFT_WIDTH = 260;
export const INITIAL_RIGHT_WIDTH = 320;

// One track per shown grid child: a collapsed side drops both its pane and its handle.
export function grid_template_columns(
  left_width: number,
  right_width: number,
  left_collapsed: boolean,
  right_collapsed: boolean,
): string {
  const left = left_collapsed ? "" : `${left_width}px 4px `;
  const right = right_collapsed ? "" : ` 4px ${right_width}px`;
  return `${left}1fr${right}`;
}

const I32_MIN = -(2 ** 31);
const I32_MAX = 2 ** 31 - 1;

// Towards zero into the signed 32-bit range; anything that is not a number counts as 0.
export function to_i32(value: unknown): number {
  const n = typeof value === "number" ? value : Number.NaN;
  if (Number.isNaN(n)) return 0;
  return Math.trunc(Math.min(I32_MAX, Math.max(I32_MIN, n)));
}

// Width of the right pane while its handle is dragged to clientX; undefined when the
// window's width cannot be read.
export function right_width_at(win: Window | undefined, clientX: number): number | undefined {
  if (!win) return undefined;
  let inner: unknown;
  try {
    inner = win.innerWidth;
  } catch {
    return undefined;
  }
  if (inner === undefined) return undefined;
  return to_i32(inner) - to_i32(clientX);
}
