// The starter that the page's build puts into harfbuzzjs in place of its start at import time
// (see vite.config.ts), and where the build says the shaper's module is served.
import "harfbuzzjs";

declare module "harfbuzzjs" {
  export interface HarfBuzzStartOptions {
    instantiateWasm(
      imports: WebAssembly.Imports,
      receive: (instance: WebAssembly.Instance, module?: WebAssembly.Module) => void,
    ): object;
  }
  // The parts of the Emscripten module that the page uses directly.
  export interface HarfBuzzRawModule {
    wasmExports: Record<string, (...args: number[]) => number>;
    HEAPU8: Uint8Array;
    addFunction(func: (...args: never[]) => unknown, signature: string): number;
  }
  export function start_harfbuzz(options: HarfBuzzStartOptions): Promise<HarfBuzzRawModule>;
}

declare global {
  const __SHAPER_MODULE__: string;
  const __SHAPER_INTEGRITY__: string;
}
