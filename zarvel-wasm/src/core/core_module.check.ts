// The page's built WebAssembly core, loaded as the page loads it, answers what the native core
// answers: on texts of every length around the 15 bytes a model text keeps in place, in every place
// the model keeps a text, and on the kept inputs (the fuzz corpus and the feature files of the test
// fixtures). Run by CTest (vitest.module.config.ts).
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join, relative, resolve } from "node:path";

import createCoreModule from "zarvel-core-module";
import { beforeAll, describe, expect, it } from "vitest";

import { parse_fea, set_core_module, type ParseOutcome } from "./parse_fea";
import { core_starter } from "./start_core";

const core_dir = process.env.ZARVEL_CORE_DIR;
const tool = process.env.ZARVEL_PAGE_OUTCOME_TOOL;
if (!core_dir || !tool) throw new Error("ZARVEL_CORE_DIR and ZARVEL_PAGE_OUTCOME_TOOL are set by CTest");
const root = resolve(import.meta.dirname, "../../..");

function native_outcomes(texts: string[]): ParseOutcome[] {
  const out = execFileSync(tool as string, { input: JSON.stringify(texts), maxBuffer: 64 << 20 });
  return JSON.parse(out.toString("utf8")) as ParseOutcome[];
}

// A name of `length` bytes that repeats itself only every 63 bytes, so that bytes read from the
// wrong place or past its end show.
function name_of(length: number, first: string): string {
  const tail = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  let text = first;
  for (let i = 1; i < length; ++i) text += tail[(i * 5) % tail.length];
  return text;
}

const LENGTHS = [15, 16, 17, 31, 32, 33, 64, 200];

// Each place a text is kept, with a name of the given length there.
const PLACES: Record<string, (length: number) => string> = {
  glyph: (n) => {
    const glyph = name_of(n, "g");
    return `languagesystem DFLT dflt;\nfeature liga {\n  sub ${glyph} by a;\n  sub [${glyph} b] by c;\n} liga;\n`;
  },
  class: (n) => `@${name_of(n, "C")} = [a b];\nfeature liga {\n  sub @${name_of(n, "C")} by c;\n} liga;\n`,
  lookup: (n) => `lookup ${name_of(n, "L")} {\n  sub a by b;\n} ${name_of(n, "L")};\nfeature liga {\n  lookup ${name_of(n, "L")};\n} liga;\n`,
  "mark class": (n) =>
    `markClass [acute] <anchor 0 500> @${name_of(n, "M")};\n` +
    `feature mark {\n  pos base a <anchor 250 450> mark @${name_of(n, "M")};\n} mark;\n`,
  anchor: (n) => `anchorDef 250 450 ${name_of(n, "A")};\nfeature mark {\n  pos base a <anchor 250 450> mark @T;\n} mark;\n`,
  // Tags have four letters at most, and anchors are used by value only: these answer errors that
  // quote the long name.
  "feature tag": (n) => `feature ${name_of(n, "f")} {\n  sub a by b;\n} ${name_of(n, "f")};\n`,
  "script and language": (n) => `languagesystem ${name_of(n, "s")} ${name_of(n, "l")};\n`,
  "anchor used by name": (n) => `feature mark {\n  pos base a <anchor ${name_of(n, "A")}> mark @T;\n} mark;\n`,
  // Long texts before a long lookup name: the name must not read what they left behind.
  "every place at once": (n) =>
    `languagesystem DFLT dflt;\n@${name_of(n, "C")} = [${name_of(n, "g")} b];\n` +
    `markClass [acute] <anchor 0 500> @${name_of(n, "M")};\n` +
    `lookup ${name_of(n, "L")} {\n  sub @${name_of(n, "C")} by ${name_of(n, "h")};\n} ${name_of(n, "L")};\n` +
    `feature liga {\n  sub [${name_of(n, "a")} b] by c;\n  lookup ${name_of(n, "L")};\n} liga;\n` +
    `feature mark {\n  pos base a <anchor 250 450> mark @${name_of(n, "M")};\n} mark;\n`,
};

const generated: [string, string][] = Object.entries(PLACES).flatMap(([place, text_of]) =>
  LENGTHS.map((length): [string, string] => [`${place}, ${length} bytes`, text_of(length)]),
);

function feature_files(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && entry.name.endsWith(".fea"))
    .map((entry) => join(entry.parentPath, entry.name));
}

const kept: [string, string][] = ["zarvel-core/fuzz/fea/corpus", "zarvel-core/tests", "examples", "zarvel-desktop/tests"]
  .flatMap((folder) => feature_files(join(root, folder)))
  .map((path): [string, string] => [relative(root, path), readFileSync(path, "utf8")]);

beforeAll(async () => {
  // As the page starts it (glue.ts): the served module streamed through the Emscripten factory.
  const served = new Response(readFileSync(join(core_dir, "zarvel_core.wasm")), {
    headers: { "Content-Type": "application/wasm" },
  });
  const start = core_starter(createCoreModule, Promise.resolve(served));
  const first = await start();
  set_core_module(first.core, async () => (await start()).core);
});

function compare(inputs: [string, string][]): void {
  const native = native_outcomes(inputs.map(([, text]) => text));
  const page: Record<string, ParseOutcome> = {};
  const expected: Record<string, ParseOutcome> = {};
  inputs.forEach(([label, text], i) => {
    page[label] = parse_fea(text);
    expected[label] = native[i];
  });
  expect(page).toEqual(expected);
}

describe("the page's core module", () => {
  it("answers as the native core with names of every length in every place", () => {
    compare(generated);
  });

  it("parses every place where the language allows a long name", () => {
    for (const place of ["glyph", "class", "lookup", "mark class", "anchor", "every place at once"]) {
      for (const length of LENGTHS) expect(parse_fea(PLACES[place](length)), `${place}, ${length} bytes`).toMatchObject({ ok: true });
    }
  });

  it("keeps long names whole", () => {
    for (const length of LENGTHS) {
      const outcome = parse_fea(PLACES["every place at once"](length));
      expect(outcome).toMatchObject({ ok: true, lookups: [name_of(length, "L")], features: ["liga", "mark"] });
      expect(outcome).toMatchObject({ glyph_classes: 1, mark_classes: 1 });
    }
  });

  it("answers as the native core on the kept inputs", () => {
    expect(kept.length).toBeGreaterThan(10);
    compare(kept);
  });
});
