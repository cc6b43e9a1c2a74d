// The OpenType tag tables the editor offers in its dialogs and accepts in Validate, read from
// the registry copies beside this file (a tag padded to four, a tab, the registry's name).
import feature_tags_text from "./feature_tags.tsv?raw";
import language_tags_text from "./language_tags.tsv?raw";
import script_tags_text from "./script_tags.tsv?raw";

export interface TagEntry {
  readonly tag: string;
  readonly name: string;
}

export type FeatureTagEntry = TagEntry;
export type ScriptTagEntry = TagEntry;
export type LanguageTagEntry = TagEntry;

// A malformed row is a fault in our own data, so it stops the page module at load.
export function parse_tag_table(source: string, text: string): readonly TagEntry[] {
  const rows = text.split("\n");
  if (rows.at(-1) === "") rows.pop();
  return Object.freeze(
    rows.map((row, index) => {
      const tab = row.indexOf("\t");
      const tag = row.slice(0, tab);
      const name = row.slice(tab + 1);
      if (tab !== 4 || tag.trimEnd().length === 0 || name.length === 0 || name.includes("\t")) {
        throw new Error(`${source} line ${index + 1}: expected a four-character tag, a tab and a name`);
      }
      return Object.freeze({ tag, name });
    }),
  );
}

export const feature_tags: readonly FeatureTagEntry[] = parse_tag_table("feature_tags.tsv", feature_tags_text);
export const script_tags: readonly ScriptTagEntry[] = parse_tag_table("script_tags.tsv", script_tags_text);
export const language_tags: readonly LanguageTagEntry[] = parse_tag_table("language_tags.tsv", language_tags_text);
