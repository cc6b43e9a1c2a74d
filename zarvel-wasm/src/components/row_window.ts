// Only the colour rows near the text box's view are laid out. Every row stays in the document,
// but a shown row costs WebKit a box for each of its tokens (each is a flex item): about 60 KB a
// line, and every frame that adds or removes rows lays all shown rows out again (minutes and
// gigabytes for a kerning file of 20,000 lines). So one stylesheet hides the rows outside a
// window around the view, and the first shown row carries the height of the rows above it as its
// margin, so that each row keeps the place of its line in the text box; the layer's tail
// (scroll_extent.ts) stands in for the rows below. The window is kept by position among the
// rows, not by line, so a row inserted or removed by typing keeps every place right.
import { LAYER_SELECTOR } from "./colour_row_patch";
import { create_owned_stylesheet } from "./owned_stylesheet";

const ROWS = `${LAYER_SELECTOR} > .h-6`;
// The rows' height (h-6) and the layer's top padding (p-4), both fixed by the stylesheet.
export const ROW_HEIGHT = 24;
const TOP_PADDING = 16;
// Rows laid out beyond the view on either side, in views: scrolling by less than half of that
// changes nothing, and a change lays out about one view's worth of new rows.
const VIEWS_AROUND = 1;
// Before the layer has a size (at start, or hidden): this many rows from the start.
const UNSIZED_VIEW_ROWS = 40;

export interface RowWindow {
  // Rows first .. end-1 (0-based) are shown.
  first: number;
  end: number;
}

// The window for a view `view_height` high at `scroll_top`: `current` while it still holds the
// view with half its margin to spare on both sides, otherwise a new one centred on the view.
export function window_for(scroll_top: number, view_height: number, current: RowWindow | undefined): RowWindow {
  const view_rows = view_height > 0 ? Math.ceil(view_height / ROW_HEIGHT) + 1 : UNSIZED_VIEW_ROWS;
  const top = Math.max(0, Math.floor((scroll_top - TOP_PADDING) / ROW_HEIGHT));
  const around = view_rows * VIEWS_AROUND;
  const spare = Math.ceil(around / 2);
  if (current && current.first <= Math.max(0, top - spare) && current.end >= top + view_rows + spare) return current;
  return { first: Math.max(0, top - around), end: top + view_rows + around };
}

export function window_rules(window: RowWindow): string {
  const first = window.first + 1;
  return (
    `${ROWS} { display: none; }\n` +
    // The rows' own display (the class "flex") for the shown ones.
    `${ROWS}:nth-child(n+${first}):nth-child(-n+${window.end}) { display: flex; }\n` +
    `${ROWS}:nth-child(${first}) { margin-top: ${window.first * ROW_HEIGHT}px; }`
  );
}

export interface RowWindowControl {
  // Moves the window to the layer's scroll offset; answers whether it moved.
  follow(scroll_top: number, view_height: number): boolean;
  // The last row laid out (null when none is): the layer's content ends below it.
  last_shown(layer: Element): Element | null;
}

export function create_row_window(): RowWindowControl {
  let current: RowWindow = window_for(0, 0, undefined);
  const set_rules = create_owned_stylesheet(window_rules(current));
  return {
    follow(scroll_top, view_height) {
      const next = window_for(scroll_top, view_height, current);
      if (next === current) return false;
      current = next;
      set_rules(window_rules(current));
      return true;
    },
    last_shown(layer) {
      const rows = layer.children;
      const last = Math.min(current.end, rows.length) - 1;
      return last >= current.first ? rows[last] : null;
    },
  };
}
