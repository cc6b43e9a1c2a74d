// HarfBuzz in the page: started once on first use, then used synchronously.
import * as hb from "harfbuzzjs";
import type { HarfBuzzRawModule } from "harfbuzzjs";

import { instantiate_module } from "../wasm_loader";

// The wrapper's classes, plus the raw module for what the wrapper cannot express.
export type HarfBuzz = typeof hb & { raw: HarfBuzzRawModule };

// Where the module's bytes come from: the page fetches its served file; tests pass bytes.
export type ShaperModuleSource = () => Promise<Response | BufferSource>;

const fetchServedModule: ShaperModuleSource = () =>
  fetch(__SHAPER_MODULE__, __SHAPER_INTEGRITY__ ? { integrity: __SHAPER_INTEGRITY__ } : {});

let started: Promise<HarfBuzz> | undefined;
let ready: HarfBuzz | undefined;

async function start(source: ShaperModuleSource): Promise<HarfBuzz> {
  const bytes = source();
  // Emscripten's promise never settles when instantiation fails, so the failure races it.
  const raw = await new Promise<HarfBuzzRawModule>((resolve, reject) => {
    bytes.catch(reject);
    hb.start_harfbuzz({
      instantiateWasm(imports, receive) {
        bytes
          .then((resolved) => instantiate_module(resolved, imports))
          .then((instance) => receive(instance))
          .catch(reject);
        return {};
      },
    }).then(resolve, reject);
  });
  ready = { ...hb, raw };
  return ready;
}

// Starts HarfBuzz the first time and answers the same promise afterwards.
export function load_harfbuzz(source: ShaperModuleSource = fetchServedModule): Promise<HarfBuzz> {
  started ??= start(source);
  return started;
}

// HarfBuzz once it has started, else undefined.
export function harfbuzz_if_ready(): HarfBuzz | undefined {
  return ready;
}
