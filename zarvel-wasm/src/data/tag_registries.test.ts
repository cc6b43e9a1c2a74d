import { describe, expect, it } from "vitest";

import { feature_tags, language_tags, parse_tag_table, script_tags } from "./tag_registries";

const tags = (table: readonly { tag: string }[]) => table.map((row) => row.tag);
const index_of = (table: readonly { tag: string; name: string }[], tag: string, name?: string) =>
  table.findIndex((row) => row.tag === tag && (name === undefined || row.name === name));

describe("tag registries", () => {
  it.each([
    ["feature_tags", feature_tags, 126, "aalt", "zero"],
    ["script_tags", script_tags, 187, "adlm", "zanb"],
    ["language_tags", language_tags, 681, "dflt", "ZZA "],
  ])("%s holds its rows in registry order", (_name, table, count, first, last) => {
    expect(table).toHaveLength(count);
    expect(table[0].tag).toBe(first);
    expect(table.at(-1)?.tag).toBe(last);
    for (const row of table) expect(row.tag).toHaveLength(4);
  });

  it("keeps the feature registry's own order and one row per numbered range", () => {
    const list = tags(feature_tags);
    expect(list.slice(list.indexOf("curs"), list.indexOf("curs") + 4)).toEqual(["curs", "cv01", "c2pc", "c2sc"]);
    expect(list.slice(list.indexOf("jp83"), list.indexOf("jp83") + 3)).toEqual(["jp83", "jp90", "jp04"]);
    expect(feature_tags[index_of(feature_tags, "cv01")].name).toBe("Character Variant 1 \u2013 Character Variant 99");
    expect(feature_tags[index_of(feature_tags, "ss01")].name).toBe("Stylistic Set 1 \u2013 Stylistic Set 20");
    expect(list.filter((tag) => /^(cv|ss)\d\d$/.test(tag))).toEqual(["cv01", "ss01"]);
  });

  it("holds the telling script rows", () => {
    const dflt = index_of(script_tags, "DFLT", "Default");
    expect(script_tags[dflt - 1].name).toBe("Cyrillic");
    expect(script_tags[dflt + 1].name).toBe("Deseret");
    const hiragana = index_of(script_tags, "kana", "Hiragana");
    const katakana = index_of(script_tags, "kana", "Katakana");
    expect([script_tags[hiragana - 1].name, script_tags[hiragana + 1].name]).toEqual(["Hebrew", "Imperial Aramaic"]);
    expect([script_tags[katakana - 1].name, script_tags[katakana + 1].name]).toEqual(["Kannada v.2", "Kawi"]);
    expect(tags(script_tags).filter((tag) => tag.endsWith(" "))).toEqual(["lao ", "nko ", "vai ", "yi  "]);
  });

  it("holds the telling language rows", () => {
    expect(language_tags[0]).toEqual({ tag: "dflt", name: "Default" });
    expect(language_tags[index_of(language_tags, "TRK ")].name).toBe("Turkish");
    expect(index_of(language_tags, "HO  ")).toBeGreaterThan(0);
    const dhv = language_tags[index_of(language_tags, "DHV ")];
    const div = language_tags[index_of(language_tags, "DIV ")];
    expect(dhv.name).toBe(div.name);
    // The registry's own order, which is not strictly by character code.
    const list = tags(language_tags);
    expect(list.slice(list.indexOf("REJ "), list.indexOf("REJ ") + 3)).toEqual(["REJ ", "RIA ", "RHG "]);
  });

  it.each([
    ["a tag longer than four", "abcde\tName\n"],
    ["a row without a tab", "liga Standard Ligatures\n"],
    ["an empty name", "liga\t\n"],
    ["a blank tag", "    \tName\n"],
    ["an empty row inside", "liga\tLigatures\n\nkern\tKerning\n"],
  ])("rejects %s", (_case, text) => {
    expect(() => parse_tag_table("t.tsv", text)).toThrow(/t\.tsv line \d+/);
  });
});
