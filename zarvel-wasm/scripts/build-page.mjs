#!/usr/bin/env node
// Builds the page's files: the core's WebAssembly module (Emscripten), the script module and
// stylesheet (Vite) and the text shaper's WebAssembly module, then names them by content hash
// and writes index.html with integrity values.
// Usage: node scripts/build-page.mjs [--work DIR] [--out DIR] [--werror] [--core-only]
// --core-only stops after the WebAssembly module, which is all the development server needs.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? resolve(args[at + 1]) : fallback;
};
const work = option("--work", join(here, "core-build"));
const out = option("--out", join(here, "dist"));
const werror = args.includes("--werror") ? "ON" : "OFF";

function run(command, commandArgs, env = {}) {
  execFileSync(command, commandArgs, { stdio: "inherit", cwd: here, env: { ...process.env, ...env } });
}

// Emscripten runs its tools with node and needs Debian's node modules on the path.
const emEnv = { NODE_PATH: process.env.NODE_PATH ?? "/usr/share/nodejs" };
const coreDir = join(work, "core");
run("emcmake", ["cmake", "-S", join(here, "core-binding"), "-B", coreDir, "-G", "Ninja",
  "-DCMAKE_BUILD_TYPE=Release", `-DZARVEL_WERROR=${werror}`, ...extraCoreArgs()], emEnv);
run("cmake", ["--build", coreDir], emEnv);
if (args.includes("--core-only")) process.exit(0);

const shortHash = (...parts) => {
  const h = createHash("sha256");
  for (const p of parts) h.update(p);
  return h.digest("hex").slice(0, 16);
};
const integrity = (bytes) => `sha384-${createHash("sha384").update(bytes).digest("base64")}`;

// The text shaper's WebAssembly module is served as its own file; the script learns its name.
const shaper = readFileSync(join(here, "node_modules/harfbuzzjs/dist/harfbuzz.wasm"));
const shaperName = `/harfbuzz-${shortHash(shaper)}.wasm`;

const viteOut = join(work, "vite");
run(process.execPath, [join(here, "node_modules/vite/bin/vite.js"), "build", "--logLevel", "warn"], {
  ZARVEL_CORE_DIR: coreDir,
  ZARVEL_VITE_OUT: viteOut,
  ZARVEL_SHAPER_MODULE: shaperName,
  ZARVEL_SHAPER_INTEGRITY: integrity(shaper),
  NODE_ENV: "production",
});

// Vite leaves whitespace in an ES library bundle; the page loads it as it is, so minify it whole.
const { transformSync } = await import(join(here, "node_modules/esbuild/lib/main.js"));
const glue = Buffer.from(
  transformSync(readFileSync(join(viteOut, "glue.js"), "utf8"), { minify: true, format: "esm", target: "es2022" }).code,
);
const css = readFileSync(join(viteOut, "bundle.css"));
const wasm = readFileSync(join(coreDir, "zarvel_core.wasm"));
const icon = readFileSync(join(here, "public/icon.png"));

// The script module and the WebAssembly module share one hash.
const buildHash = shortHash(glue, wasm);
const names = {
  glue: `/zarvel-wasm-${buildHash}.js`,
  module: `/zarvel-wasm-${buildHash}_bg.wasm`,
  stylesheet: `/bundle-${shortHash(css)}.css`,
};
const values = {
  ...names,
  glue_integrity: integrity(glue),
  module_integrity: integrity(wasm),
  stylesheet_integrity: integrity(css),
};
const html = readFileSync(join(here, "index.html"), "utf8").replace(/\{\{([a-z_]+)\}\}/g, (whole, key) => {
  if (!(key in values)) throw new Error(`index.html names an unknown value ${whole}`);
  return values[key];
});

// Written beside the output and swapped in whole, so a reader never sees half a page.
const staging = `${out}.staging-${process.pid}`;
rmSync(staging, { recursive: true, force: true });
mkdirSync(staging, { recursive: true });
writeFileSync(join(staging, "index.html"), html);
writeFileSync(join(staging, names.glue.slice(1)), glue);
writeFileSync(join(staging, names.module.slice(1)), wasm);
writeFileSync(join(staging, names.stylesheet.slice(1)), css);
writeFileSync(join(staging, shaperName.slice(1)), shaper);
writeFileSync(join(staging, "icon.png"), icon);
const old = `${out}.old-${process.pid}`;
if (existsSync(out)) renameSync(out, old);
renameSync(staging, out);
rmSync(old, { recursive: true, force: true });
console.log(`page written to ${out}`);

function extraCoreArgs() {
  // A checkout elsewhere may point the core build at another repository root.
  return process.env.ZARVEL_ROOT ? [`-DZARVEL_ROOT=${process.env.ZARVEL_ROOT}`] : [];
}
