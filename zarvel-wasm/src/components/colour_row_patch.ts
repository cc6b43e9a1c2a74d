// Brings the colour layer's rows from one colouring to the next by editing the rows in place.
// WebKit pays for every element it takes off the page with a pass over all rows (about 150 ms
// at 5,000 lines), while new elements and changed text or colours cost next to nothing. So the
// rows of changed lines are rewritten where they stand, spans are added or changed before any is
// taken away, and only surplus rows or spans are removed.
import type { HighlightedLine, HighlightToken } from "../commands";

export const ROW_CLASS = "h-6 flex items-center";

function token_style(colour: string): string {
  return `color: ${colour};`;
}

function new_span(token: HighlightToken): HTMLSpanElement {
  const span = document.createElement("span");
  span.setAttribute("style", token_style(token[0]));
  span.textContent = token[1];
  return span;
}

export function colour_row(line: HighlightedLine): HTMLDivElement {
  const row = document.createElement("div");
  row.className = ROW_CLASS;
  for (const token of line) row.appendChild(new_span(token));
  return row;
}

function set_span(span: Element, was: HighlightToken | undefined, token: HighlightToken): void {
  if (was?.[0] !== token[0]) span.setAttribute("style", token_style(token[0]));
  if (was?.[1] === token[1]) return;
  const text = span.firstChild;
  if (text instanceof Text && !text.nextSibling) text.data = token[1];
  else span.textContent = token[1];
}

// Rewrites one row from `was` (what it shows) to `line`.
export function patch_row(row: Element, was: HighlightedLine, line: HighlightedLine): void {
  const spans = row.children;
  const shared = Math.min(was.length, line.length);
  for (let i = 0; i < shared; i++) set_span(spans[i], was[i], line[i]);
  for (let i = shared; i < line.length; i++) row.appendChild(new_span(line[i]));
  while (row.children.length > line.length) row.lastElementChild!.remove();
}

// Makes `layer`'s rows, which show `old`, show `fresh`. Lines that are the same object in both
// at the start and at the end are left alone; the changed middle is rewritten row by row.
export function patch_rows(layer: Element, old: readonly HighlightedLine[], fresh: readonly HighlightedLine[]): void {
  const rows = layer.children;
  let start = 0;
  const shortest = Math.min(old.length, fresh.length);
  while (start < shortest && old[start] === fresh[start]) start++;
  let old_end = old.length;
  let fresh_end = fresh.length;
  while (old_end > start && fresh_end > start && old[old_end - 1] === fresh[fresh_end - 1]) {
    old_end--;
    fresh_end--;
  }
  const rewritten = Math.min(old_end, fresh_end) - start;
  for (let i = 0; i < rewritten; i++) {
    if (old[start + i] !== fresh[start + i]) patch_row(rows[start + i], old[start + i], fresh[start + i]);
  }
  const after = rows[start + rewritten] ?? null;
  for (let i = start + rewritten; i < fresh_end; i++) layer.insertBefore(colour_row(fresh[i]), after);
  for (let i = start + rewritten; i < old_end; i++) rows[fresh_end].remove();
}
