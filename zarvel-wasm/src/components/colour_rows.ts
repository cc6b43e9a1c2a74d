// Keeps the colour layer's rows between answers: a line whose tokens did not change keeps
// its old list object, so its row is left alone (colour_row_patch.ts). A typed character
// usually changes one row out of thousands.
import type { HighlightedLine } from "../commands";

function same_line(a: HighlightedLine, b: HighlightedLine): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (a[i][0] !== b[i][0] || a[i][1] !== b[i][1]) return false;
  }
  return true;
}

function line_key(line: HighlightedLine): string {
  let key = "";
  for (const [colour, text] of line) key += `${colour}\u0001${text}\u0002`;
  return key;
}

export function reuse_rows(old: readonly HighlightedLine[], fresh: HighlightedLine[]): HighlightedLine[] {
  const out = fresh.slice();
  let start = 0;
  const shortest = Math.min(old.length, fresh.length);
  while (start < shortest && same_line(old[start], fresh[start])) out[start] = old[start++];
  let old_end = old.length;
  let fresh_end = fresh.length;
  while (old_end > start && fresh_end > start && same_line(old[old_end - 1], fresh[fresh_end - 1])) {
    out[--fresh_end] = old[--old_end];
  }
  if (start === fresh_end || start === old_end) return out;
  // The changed middle: reuse any old line with the same tokens, each at most once.
  const spare = new Map<string, HighlightedLine[]>();
  for (let i = start; i < old_end; i++) {
    const key = line_key(old[i]);
    const list = spare.get(key);
    if (list) list.push(old[i]);
    else spare.set(key, [old[i]]);
  }
  for (let i = start; i < fresh_end; i++) {
    const reused = spare.get(line_key(fresh[i]))?.shift();
    if (reused) out[i] = reused;
  }
  return out;
}
