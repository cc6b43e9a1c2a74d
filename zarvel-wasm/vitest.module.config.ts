// The check of the built WebAssembly module against the native core (src/core/core_module.check.ts),
// run by CTest after a build, which sets ZARVEL_CORE_DIR to the module and ZARVEL_PAGE_OUTCOME_TOOL
// to the native tool; `npm test` leaves it out, since it needs both built.
import { defineConfig } from "vite";

import base from "./vite.config";

export default defineConfig({
  ...base,
  test: {
    ...base.test,
    environment: "node",
    include: ["src/core/core_module.check.ts"],
    testTimeout: 120_000,
    // Node itself loads the module's factory script, as it is written (an ES module, like the page's
    // import of it); Vitest's own loader would take it for CommonJS.
    server: { deps: { ...base.test?.server?.deps, external: [/zarvel_core\.js$/] } },
  },
});
