// The option lists the insertion dialogs read from the editor's text, and the texts they insert.
// Offsets are UTF-16 code units, as the text box reports its caret; the text is a JS string,
// so they index it directly.

import type { TagEntry } from "../data/tag_registries";

// One choice per registry row, in table order; the value keeps the tag's padding.
export function tag_options(table: readonly TagEntry[]): { value: string; text: string }[] {
  return table.map((row) => ({ value: row.tag, text: `${row.name} (${row.tag})` }));
}

export interface LookupTypeChoice {
  label: string;
  example: string;
}

export const lookup_type_choices: readonly LookupTypeChoice[] = [
  { label: "Single Substitution", example: "sub x by y" },
  { label: "Multiple Substitution", example: "sub x by y z" },
  { label: "Ligature Substitution", example: "sub x y by z" },
  { label: "Alternate Substitution", example: "sub x from [y z]" },
  { label: "Contextual Substitution", example: "sub x' by y" },
  { label: "Single Adjustment", example: "pos x 100" },
  { label: "Pair Adjustment", example: "pos x y -50" },
  { label: "Cursive Attachment", example: "pos cursive entry exit" },
  { label: "Mark-to-Base", example: "pos base x mark y" },
  { label: "Mark-to-Ligature", example: "pos ligature x mark y" },
  { label: "Mark-to-Mark", example: "pos mark x mark y" },
];

// Character-code order: by code point, so text outside the BMP sorts after U+FFFF.
function compare_code_points(a: string, b: string): number {
  const left = Array.from(a, (c) => c.codePointAt(0) ?? 0);
  const right = Array.from(b, (c) => c.codePointAt(0) ?? 0);
  for (let i = 0; i < Math.min(left.length, right.length); i++) {
    if (left[i] !== right[i]) return left[i] - right[i];
  }
  return left.length - right.length;
}

function sorted_unique<T>(items: T[], key: (item: T) => string, compare: (a: T, b: T) => number): T[] {
  const seen = new Set<string>();
  return items
    .sort(compare)
    .filter((item) => {
      const k = key(item);
      if (seen.has(k)) return false;
      seen.add(k);
      return true;
    });
}

const words = (line: string) => line.split(/\s+/).filter((part) => part !== "");

// Script and language of every "languagesystem" line, sorted, without duplicates.
export function defined_language_systems(text: string): [script: string, language: string][] {
  const pairs: [string, string][] = [];
  for (const raw of text.split("\n")) {
    const line = raw.trim();
    if (!line.startsWith("languagesystem")) continue;
    const parts = words(line);
    if (parts.length < 3) continue;
    const language = parts[2].replace(/;+$/, "");
    if (language === "") continue;
    pairs.push([parts[1], language]);
  }
  return sorted_unique(
    pairs,
    ([script, language]) => `${script}\u0000${language}`,
    (a, b) => compare_code_points(a[0], b[0]) || compare_code_points(a[1], b[1]),
  );
}

export function language_system_options(text: string): string[] {
  return defined_language_systems(text).map(([script, language]) => `${script} ${language}`);
}

// Tags of the lines that open a feature block ("feature liga {"), sorted, without duplicates.
export function defined_feature_tags(text: string): string[] {
  const tags: string[] = [];
  for (const raw of text.split("\n")) {
    const line = raw.trim();
    if (!line.startsWith("feature ") || !line.endsWith("{")) continue;
    const parts = words(line);
    if (parts.length >= 2) tags.push(parts[1]);
  }
  return sorted_unique(tags, (tag) => tag, compare_code_points);
}

// An offset beyond the end (the text was shortened since the caret was read) means the end.
export function insert_at(text: string, position: number, insert: string): string {
  const at = Math.min(Math.max(0, position), text.length);
  return text.slice(0, at) + insert + text.slice(at);
}

export function language_system_text(text: string, script: string, language: string): string {
  return `languagesystem ${script} ${language};\n${text}`;
}

export function feature_block_text(
  text: string,
  position: number,
  tag: string,
  script: string,
  language: string,
): string {
  const lines = [`feature ${tag} {`, ` script ${script}; language ${language};`, " # rules or lookup name here", `} ${tag};`];
  const block = `\n${lines.join("\n")}\n`;
  return insert_at(text, position, block);
}

// The lookup block at the caret and, with a feature tag, a reference to it just before the
// first "}" of that feature's block; without such a block only the lookup is inserted.
export function lookup_block_text(
  text: string,
  position: number,
  name: string,
  type_label: string,
  feature_tag: string,
): string {
  const lines = [`lookup ${name} {`, ` # ${type_label} rules go here`, `} ${name};`];
  const block = `\n${lines.join("\n")}\n`;
  const with_block = insert_at(text, position, block);
  if (feature_tag === "") return with_block;
  const opening = with_block.indexOf(`feature ${feature_tag} {`);
  if (opening < 0) return with_block;
  const closing = with_block.indexOf("}", opening);
  if (closing < 0) return with_block;
  return insert_at(with_block, closing, `    lookup ${name};\n`);
}
