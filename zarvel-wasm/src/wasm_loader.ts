// Instantiates a WebAssembly module from a fetch response or bytes, streaming when it can.

export type ModuleSource = string | URL | Request | Response | BufferSource | WebAssembly.Module;

export async function instantiate_module(
  source: Response | BufferSource | WebAssembly.Module,
  imports: WebAssembly.Imports,
): Promise<WebAssembly.Instance> {
  return (await instantiate_source(source, imports)).instance;
}

// The same, also answering the compiled module, from which more instances can be made.
export async function instantiate_source(
  source: Response | BufferSource | WebAssembly.Module,
  imports: WebAssembly.Imports,
): Promise<WebAssembly.WebAssemblyInstantiatedSource> {
  if (typeof Response === "function" && source instanceof Response) {
    if (typeof WebAssembly.instantiateStreaming === "function") {
      // Streaming takes the body; the clone keeps it for the slower way.
      const spare = source.clone();
      try {
        return await WebAssembly.instantiateStreaming(source, imports);
      } catch (error) {
        if (source.headers.get("Content-Type") === "application/wasm") throw error;
        console.warn(
          '`WebAssembly.instantiateStreaming` failed because the module was not served as "application/wasm"; ' +
            "falling back to `WebAssembly.instantiate`, which is slower. Original error:\n",
          error,
        );
        source = spare;
      }
    }
    const bytes = await (source as Response).arrayBuffer();
    return WebAssembly.instantiate(bytes, imports);
  }
  if (source instanceof WebAssembly.Module) return { module: source, instance: await WebAssembly.instantiate(source, imports) };
  return WebAssembly.instantiate(source as BufferSource, imports);
}

// A path or request is fetched; anything else is used as it is.
export function fetch_source(module_or_path: ModuleSource): Promise<Response | BufferSource | WebAssembly.Module> {
  if (typeof module_or_path === "string" || module_or_path instanceof URL || module_or_path instanceof Request) {
    return fetch(module_or_path);
  }
  return Promise.resolve(module_or_path);
}

// Runs `start` once: later calls answer the first call's promise without starting again.
export function once<T>(start: () => Promise<T>): () => Promise<T> {
  let started: Promise<T> | undefined;
  return () => (started ??= start());
}
