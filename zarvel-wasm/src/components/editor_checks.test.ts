import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { LanguageSystemSummary, ParseOutcome } from "../core/parse_fea";
import { run_parser, validate_fea } from "./editor_checks";

function parsed(language_systems: [string, string][] = [], features: string[] = [], lookups: string[] = []): ParseOutcome {
  const systems: LanguageSystemSummary[] = language_systems.map(([script, language]) => ({ script, language }));
  return { ok: true, language_systems: systems, features, lookups, glyph_classes: 0, mark_classes: 0 };
}
const failed: ParseOutcome = { ok: false, error: "Parse error: expected ';' at line 1" };

async function status_of(check: typeof run_parser, outcome: ParseOutcome | (() => ParseOutcome)): Promise<string> {
  let status = "";
  await check("text", (text) => (status = text), typeof outcome === "function" ? outcome : () => outcome);
  return status;
}

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("run_parser", () => {
  it.each([
    ["an empty text", parsed(), "Success! Parsed 0 features, 0 lookups."],
    ["blocks counted", parsed([], ["liga", "kern"], ["l1"]), "Success! Parsed 2 features, 1 lookups."],
    ["a parse failure", failed, "Parse Error: Parse error: expected ';' at line 1"],
  ])("%s", async (_name, outcome, expected) => {
    expect(await status_of(run_parser, outcome)).toBe(expected);
  });

  it("writes its console lines", async () => {
    await status_of(run_parser, failed);
    expect(console.log).toHaveBeenCalledWith("Parse button clicked!");
    expect(console.error).toHaveBeenCalledWith("Parse error: Parse error: expected ';' at line 1");
  });
});

describe("validate_fea", () => {
  it.each([
    ["an empty text", parsed(), "Validation Successful: No errors found."],
    ["a three-letter language padded to four", parsed([["latn", "TRK"]]), "Validation Successful: No errors found."],
    ["numbered features in range", parsed([], ["ss01", "ss02", "ss20", "cv01", "cv99"]), "Validation Successful: No errors found."],
    ["registered tags", parsed([["DFLT", "dflt"], ["arab", "URD "]], ["liga", "kern"]), "Validation Successful: No errors found."],
    [
      "a bad language and a bad feature",
      parsed([["latn", "xyz"]], ["abcd"]),
      "Validation Failed: Invalid language tag: 'xyz'; Invalid feature tag: 'abcd'",
    ],
    [
      "script before language, systems in order, features last",
      parsed([["XXXX", "YYYY"], ["latn", "ZZZ"]], ["bad1", "liga", "bad2"]),
      "Validation Failed: Invalid script tag: 'XXXX'; Invalid language tag: 'YYYY'; Invalid language tag: 'ZZZ'; " +
        "Invalid feature tag: 'bad1'; Invalid feature tag: 'bad2'",
    ],
    ["letter case counts", parsed([["Latn", "dflt"]]), "Validation Failed: Invalid script tag: 'Latn'"],
    [
      "numbered features out of range",
      parsed([], ["ss21", "cv00", "ss00", "cv1"]),
      "Validation Failed: Invalid feature tag: 'ss21'; Invalid feature tag: 'cv00'; Invalid feature tag: 'ss00'; " +
        "Invalid feature tag: 'cv1'",
    ],
    ["duplicates all reported", parsed([], ["abcd", "abcd"]), "Validation Failed: Invalid feature tag: 'abcd'; Invalid feature tag: 'abcd'"],
    ["a parse failure only", failed, "Parse Error (Validation skipped): Parse error: expected ';' at line 1"],
  ])("%s", async (_name, outcome, expected) => {
    expect(await status_of(validate_fea, outcome)).toBe(expected);
  });
});

describe("a call into the core that throws", () => {
  const aborted = () => {
    throw new WebAssembly.RuntimeError("Aborted()");
  };
  it.each([
    ["Run Parser", run_parser, "Parse Error: Internal error: the page's parser stopped (RuntimeError: Aborted())"],
    [
      "Validate",
      validate_fea,
      "Parse Error (Validation skipped): Internal error: the page's parser stopped (RuntimeError: Aborted())",
    ],
  ])("%s still sets the status", async (_name, check, expected) => {
    expect(await status_of(check, aborted)).toBe(expected);
  });
});
