import { resolve } from "node:path";
import tailwindcss from "@tailwindcss/vite";
import { defineConfig, type Plugin } from "vite";
import solid from "vite-plugin-solid";

const here = import.meta.dirname;
// Where the Emscripten build of the core put zarvel_core.js and zarvel_core.wasm.
const coreDir = resolve(process.env.ZARVEL_CORE_DIR ?? resolve(here, "core-build/core"));
const outDir = resolve(process.env.ZARVEL_VITE_OUT ?? resolve(here, "core-build/vite"));

// The development server serves the page template with the source paths filled in;
// the release page is written by scripts/build-page.mjs from the same template.
function devPage(): Plugin {
  return {
    name: "zarvel-dev-page",
    apply: "serve",
    transformIndexHtml: {
      // Before Vite's own processing, which resolves the inline script's import.
      order: "pre",
      handler: (html) =>
        html
          .replaceAll("{{glue}}", "/src/glue.ts")
          .replaceAll("{{module}}", `/@fs${coreDir}/zarvel_core.wasm`)
          .replaceAll("{{stylesheet}}", "/src/style.css")
          .replace(/ integrity="\{\{[a-z_]+\}\}"/g, ""),
    },
  };
}

// harfbuzzjs instantiates its WebAssembly module at import time, from a file next to its script.
// The page instead starts it on first use with a module it fetches itself (one served file,
// not a base64 copy inside the script), so the entry exports a starter in place of the eager call;
// the starter answers the module, whose exports the page calls where the wrapper falls short.
function harfbuzzStartedOnDemand(): Plugin {
  const edits: [RegExp, string, string][] = [
    [/harfbuzzjs\/dist\/index\.mjs$/, "init(await createHarfBuzz());",
      "export async function start_harfbuzz(options) { const module = await createHarfBuzz(options); init(module); return module; }"],
    [/harfbuzzjs\/dist\/harfbuzz\.js$/, 'new URL("harfbuzz.wasm",import.meta.url).href', '"harfbuzz.wasm"'],
  ];
  return {
    name: "zarvel-harfbuzz-on-demand",
    enforce: "pre",
    transform(code, id) {
      const edit = edits.find(([file]) => file.test(id.split("?")[0]));
      if (!edit) return null;
      if (!code.includes(edit[1])) this.error(`harfbuzzjs changed: "${edit[1]}" not found in ${id}`);
      return { code: code.replace(edit[1], edit[2]), map: null };
    },
  };
}

// Where the page fetches the shaper's WebAssembly module; the release build passes the hashed name.
const shaperModule =
  process.env.ZARVEL_SHAPER_MODULE ?? `/@fs${resolve(here, "node_modules/harfbuzzjs/dist/harfbuzz.wasm")}`;
const shaperIntegrity = process.env.ZARVEL_SHAPER_INTEGRITY ?? "";

export default defineConfig({
  plugins: [devPage(), harfbuzzStartedOnDemand(), tailwindcss(), solid()],
  resolve: { alias: { "zarvel-core-module": resolve(coreDir, "zarvel_core.js") } },
  define: {
    "process.env.NODE_ENV": JSON.stringify(process.env.NODE_ENV ?? "production"),
    __SHAPER_MODULE__: JSON.stringify(shaperModule),
    __SHAPER_INTEGRITY__: JSON.stringify(shaperIntegrity),
  },
  server: { port: 3000, strictPort: true, fs: { allow: [here, coreDir] } },
  build: {
    outDir,
    emptyOutDir: true,
    target: "es2022",
    cssCodeSplit: false,
    // Unminified, the stylesheet keeps its layer order statement at the top.
    cssMinify: false,
    copyPublicDir: false,
    modulePreload: false,
    lib: { entry: resolve(here, "src/glue.ts"), formats: ["es"], fileName: () => "glue.js", cssFileName: "bundle" },
    rollupOptions: { output: { inlineDynamicImports: true } },
  },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["src/**/*.test.{ts,tsx}"],
    // A hang guard, not a speed check: tests that build large documents in jsdom take seconds on
    // an idle machine and many times that on a loaded one.
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // Run through the plugin above, like the page's build does.
    server: { deps: { inline: ["harfbuzzjs"] } },
  },
});
