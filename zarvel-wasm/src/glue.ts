// The page's script module: instantiates the core's WebAssembly module once and starts the page.
import createCoreModule from "zarvel-core-module";

import { set_core_module } from "./core/parse_fea";
import { main } from "./lib";
import { fetch_source, instantiate_module, once, type ModuleSource } from "./wasm_loader";
import "./style.css";

export { main };
export { parse_fea } from "./core/parse_fea";
export type { ParseOutcome } from "./core/parse_fea";

async function start(module_or_path: ModuleSource): Promise<WebAssembly.Exports> {
  const source = fetch_source(module_or_path);
  let exports: WebAssembly.Exports | undefined;
  // The factory's promise never settles when instantiation fails, so the failure races it.
  const core = await new Promise<Awaited<ReturnType<typeof createCoreModule>>>((resolve, reject) => {
    createCoreModule({
      instantiateWasm(imports, receive) {
        source
          .then((resolved) => instantiate_module(resolved, imports))
          .then((instance) => {
            exports = instance.exports;
            receive(instance);
          })
          .catch(reject);
        return {};
      },
    }).then(resolve, reject);
  });
  set_core_module(core);
  main();
  return exports as WebAssembly.Exports;
}

let start_once: (() => Promise<WebAssembly.Exports>) | undefined;

// The initialiser: the first call instantiates the module and runs main; later calls answer
// the same exports without instantiating anything.
export default function init(options?: { module_or_path?: ModuleSource }): Promise<WebAssembly.Exports> {
  if (!start_once) {
    const module_or_path = options?.module_or_path;
    if (module_or_path === undefined) return Promise.reject(new Error("init needs module_or_path"));
    start_once = once(() => start(module_or_path));
  }
  return start_once();
}
