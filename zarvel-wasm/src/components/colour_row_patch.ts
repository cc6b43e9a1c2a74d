// Brings the colour layer's rows from one colouring to the next by editing the rows in place.
// WebKit pays for every element it takes off the page with a pass over all rows (about 150 ms
// at 5,000 lines), while new elements and changed text or colours cost next to nothing. So the
// rows of changed lines are rewritten where they stand, spans are added or changed before any is
// taken away, and only surplus rows or spans are removed.
import type { HighlightedLine, HighlightToken } from "../commands";

export const ROW_CLASS = "h-6 flex items-center";
// The colour layer, as the editor's stylesheets name it.
export const LAYER_SELECTOR = '.editor-container [aria-hidden="true"]';

function token_style(colour: string): string {
  return `color: ${colour};`;
}

// New rows and spans are copies of one element per colour: WebKit lets copies share their
// attributes and the parsed style attribute, a third less memory for a file's million spans and
// half the time to make them. The theme has a handful of colours; the cache is bounded anyway.
const MAX_TEMPLATES = 256;
const span_templates = new Map<string, HTMLSpanElement>();
let row_template: HTMLDivElement | undefined;

function new_span(token: HighlightToken): HTMLSpanElement {
  let template = span_templates.get(token[0]);
  if (!template || template.ownerDocument !== document) {
    if (span_templates.size >= MAX_TEMPLATES) span_templates.clear();
    template = document.createElement("span");
    template.setAttribute("style", token_style(token[0]));
    span_templates.set(token[0], template);
  }
  const span = template.cloneNode(false) as HTMLSpanElement;
  span.textContent = token[1];
  return span;
}

export function colour_row(line: HighlightedLine): HTMLDivElement {
  if (!row_template || row_template.ownerDocument !== document) {
    row_template = document.createElement("div");
    row_template.className = ROW_CLASS;
  }
  const row = row_template.cloneNode(false) as HTMLDivElement;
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

// Takes rows `from` to `to` (exclusive) off the layer in one operation: each removal makes WebKit
// pass over every row, so a long run is not removed row by row.
function remove_rows(layer: Element, from: number, to: number): void {
  if (to <= from) return;
  const rows = layer.children;
  if (to - from === 1) {
    rows[from].remove();
    return;
  }
  const range = document.createRange();
  range.setStartBefore(rows[from]);
  range.setEndAfter(rows[to - 1]);
  range.deleteContents();
}

// Makes `layer`'s rows, which show `old`, show `fresh`, writing at most `budget` rows (rewritten
// or added; surplus rows are removed at once). Lines that are the same object in both at the start
// and at the end are left alone; the changed middle is rewritten row by row. Answers the lines the
// rows show afterwards: `fresh` itself once every row is written, otherwise a list that, patched
// again towards `fresh`, continues where this call stopped.
export function patch_rows(
  layer: Element,
  old: readonly HighlightedLine[],
  fresh: readonly HighlightedLine[],
  budget = Infinity,
): readonly HighlightedLine[] {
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
  let written = 0;
  let i = 0;
  for (; i < rewritten && written < budget; i++) {
    if (old[start + i] === fresh[start + i]) continue;
    patch_row(rows[start + i], old[start + i], fresh[start + i]);
    written++;
  }
  if (i < rewritten) return fresh.slice(0, start + i).concat(old.slice(start + i));
  const added = Math.min(fresh_end - start - rewritten, budget - written);
  const after = rows[start + rewritten] ?? null;
  for (let k = start + rewritten; k < start + rewritten + added; k++) layer.insertBefore(colour_row(fresh[k]), after);
  if (start + rewritten + added < fresh_end) {
    return fresh.slice(0, start + rewritten + added).concat(old.slice(old_end));
  }
  remove_rows(layer, fresh_end, fresh_end + old_end - start - rewritten);
  return fresh;
}
