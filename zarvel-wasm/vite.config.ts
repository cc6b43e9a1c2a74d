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

export default defineConfig({
  plugins: [devPage(), tailwindcss(), solid()],
  resolve: { alias: { "zarvel-core-module": resolve(coreDir, "zarvel_core.js") } },
  define: { "process.env.NODE_ENV": JSON.stringify(process.env.NODE_ENV ?? "production") },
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
  },
});
