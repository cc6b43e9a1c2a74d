// The page's script module: instantiates the core's WebAssembly module (again only when a call broke
// it) and starts the page.
import createCoreModule from "zarvel-core-module";

import { set_core_module } from "./core/parse_fea";
import { core_starter } from "./core/start_core";
import { main } from "./lib";
import { fetch_source, once, type ModuleSource } from "./wasm_loader";
import "./style.css";

export { main };
export { parse_fea } from "./core/parse_fea";
export type { ParseOutcome } from "./core/parse_fea";

async function start(module_or_path: ModuleSource): Promise<WebAssembly.Exports> {
  const start_core = core_starter(createCoreModule, fetch_source(module_or_path));
  const first = await start_core();
  set_core_module(first.core, async () => (await start_core()).core);
  main();
  return first.exports;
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
