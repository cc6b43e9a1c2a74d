import { describe, expect, it } from "vitest";

import { feature_tags, language_tags, script_tags } from "../data/tag_registries";
import {
  defined_feature_tags,
  feature_block_text,
  language_system_options,
  language_system_text,
  lookup_block_text,
  tag_options,
} from "./insertion_text";

const FEATURE_LIGA = "\nfeature liga {\n script latn; language dflt;\n # rules or lookup name here\n} liga;\n";

describe("language system choices", () => {
  it.each([
    ["sorted by character codes, capitals first", "languagesystem latn dflt;\nlanguagesystem DFLT dflt;\n", ["DFLT dflt", "latn dflt"]],
    ["a padded tag before the semicolon", "languagesystem latn TRK ;\n", ["latn TRK"]],
    ["duplicates once", "languagesystem latn dflt;\n  languagesystem latn dflt;;\n", ["latn dflt"]],
    ["indented, tabs and CRLF", "\t languagesystem\tarab  URD;\r\n", ["arab URD"]],
    ["language sorted within a script", "languagesystem latn TRK;\nlanguagesystem latn DEU;\n", ["latn DEU", "latn TRK"]],
    ["a semicolon-only language gives nothing", "languagesystem latn ;\n", []],
    ["fewer than three parts give nothing", "languagesystem latn;\n", []],
    ["other lines give nothing", "# languagesystem latn dflt;\nfeature liga {\n", []],
    ["no language systems", "", []],
  ])("%s", (_case, text, expected) => {
    expect(language_system_options(text)).toEqual(expected);
  });
});

describe("feature choices", () => {
  it.each([
    ["a line that opens a block", "feature liga {\n", ["liga"]],
    ["a comment after the brace is not an opening line", "feature liga { # standard\n", []],
    ["sorted and unique", "feature smcp {\n} smcp;\nfeature liga {\nfeature liga {\n", ["liga", "smcp"]],
    ["indented", "   feature kern {   \n", ["kern"]],
    ["no space after the keyword", "feature\tliga {\n", []],
    ["a reference is not a block", "feature liga;\n", []],
  ])("%s", (_case, text, expected) => {
    expect(defined_feature_tags(text)).toEqual(expected);
  });
});

describe("registry choices", () => {
  it.each([
    [language_tags, "TRK ", "Turkish (TRK )"],
    [feature_tags, "cv01", "Character Variant 1 \u2013 Character Variant 99 (cv01)"],
    [feature_tags, "ss01", "Stylistic Set 1 \u2013 Stylistic Set 20 (ss01)"],
    [script_tags, "yi  ", "Yi (yi  )"],
  ])("keeps the padded tag as value: %#", (table, value, text) => {
    expect(tag_options(table)).toContainEqual({ value, text });
  });

  it("offers kana twice", () => {
    expect(tag_options(script_tags).filter((option) => option.value === "kana")).toHaveLength(2);
  });
});

describe("inserted texts", () => {
  it.each([
    ["Turkish with Latin", "latn", "TRK ", "feature liga {\n", "languagesystem latn TRK ;\nfeature liga {\n"],
    ["Yi with the default language", "yi  ", "dflt", "", "languagesystem yi   dflt;\n"],
  ])("language system at the top: %s", (_case, script, language, text, expected) => {
    expect(language_system_text(text, script, language)).toBe(expected);
  });

  it.each([
    ["at the caret after non-ASCII text", "# café\nrest\n", 6, `# café${FEATURE_LIGA}\nrest\n`],
    ["a caret beyond the end appends", "short", 999, `short${FEATURE_LIGA}`],
    ["at the start", "x", 0, `${FEATURE_LIGA}x`],
    ["after a character outside the BMP", "# \u{1F600}\n", 4, `# \u{1F600}${FEATURE_LIGA}\n`],
  ])("feature block %s", (_case, text, position, expected) => {
    expect(feature_block_text(text, position, "liga", "latn", "dflt")).toBe(expected);
  });

  it.each([
    [
      "a reference before the closing line of a block made by Add Feature",
      FEATURE_LIGA,
      FEATURE_LIGA.length,
      "liga",
      "\nfeature liga {\n script latn; language dflt;\n # rules or lookup name here\n    lookup x;\n} liga;\n" +
        "\nlookup x {\n # Single Substitution rules go here\n} x;\n",
    ],
    [
      "no reference without a target",
      "a",
      1,
      "",
      "a\nlookup x {\n # Single Substitution rules go here\n} x;\n",
    ],
    [
      "no reference when the feature is not there",
      "feature liga{\n} liga;\n",
      0,
      "liga",
      "\nlookup x {\n # Single Substitution rules go here\n} x;\nfeature liga{\n} liga;\n",
    ],
    [
      "no reference when no brace closes the feature",
      "feature liga {",
      0,
      "liga",
      "\nlookup x {\n # Single Substitution rules go here\n} x;\nfeature liga {",
    ],
    [
      "only the first block of the feature gets the reference",
      "feature liga {\n} liga;\nfeature liga {\n} liga;\n",
      999,
      "liga",
      "feature liga {\n    lookup x;\n} liga;\nfeature liga {\n} liga;\n" +
        "\nlookup x {\n # Single Substitution rules go here\n} x;\n",
    ],
  ])("lookup block: %s", (_case, text, position, feature, expected) => {
    expect(lookup_block_text(text, position, "x", "Single Substitution", feature)).toBe(expected);
  });
});
