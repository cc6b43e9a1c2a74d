// Starts instances of the core's WebAssembly module through its Emscripten factory: the first
// from the served file (streamed), each later one from the module compiled for the first. A later
// one replaces an instance that a call into it broke (core/parse_fea.ts).
import { instantiate_source, instantiate_module } from "../wasm_loader";
import type { CoreModule, CoreModuleOptions } from "./parse_fea";

export type CoreFactory = (options: CoreModuleOptions) => Promise<CoreModule>;

export interface StartedCore {
  core: CoreModule;
  exports: WebAssembly.Exports;
}

export function core_starter(
  factory: CoreFactory,
  source: Promise<Response | BufferSource | WebAssembly.Module>,
): () => Promise<StartedCore> {
  let compiled: WebAssembly.Module | undefined;
  const instantiate = async (imports: WebAssembly.Imports): Promise<WebAssembly.Instance> => {
    if (compiled) return instantiate_module(compiled, imports);
    const made = await instantiate_source(await source, imports);
    compiled = made.module;
    return made.instance;
  };
  return () =>
    // The factory's promise never settles when instantiation fails, so the failure races it.
    new Promise<StartedCore>((resolve, reject) => {
      let exports: WebAssembly.Exports | undefined;
      factory({
        instantiateWasm(imports, receive) {
          instantiate(imports)
            .then((instance) => {
              exports = instance.exports;
              receive(instance);
            })
            .catch(reject);
          return {};
        },
      }).then((core) => resolve({ core, exports: exports as WebAssembly.Exports }), reject);
    });
}
