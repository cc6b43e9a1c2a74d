// Tests start HarfBuzz from the package's own module file and read the tiny test fonts.
/// <reference types="node" />
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { load_harfbuzz, type HarfBuzz } from "./harfbuzz";

// Under jsdom import.meta.url is no file URL; Vitest gives each module its own folder instead.
const here = __dirname;
const moduleFile = join(here, "../../node_modules/harfbuzzjs/dist/harfbuzz.wasm");

export function start_test_harfbuzz(): Promise<HarfBuzz> {
  return load_harfbuzz(() => Promise.resolve(readFileSync(moduleFile)));
}

export function test_font(name: "tiny.ttf" | "tiny-cff.otf" | "unnamed.ttf"): Uint8Array {
  return new Uint8Array(readFileSync(join(here, "test_fonts", name)));
}
