import { afterEach, describe, expect, it, vi } from "vitest";

import { instantiate_module, once } from "./wasm_loader";

// The smallest valid module: magic number and version.
const EMPTY_MODULE = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
const served = (type: string) => new Response(EMPTY_MODULE, { headers: { "Content-Type": type } });

afterEach(() => vi.restoreAllMocks());

describe("instantiate_module", () => {
  it("streams a module served as application/wasm without a warning", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(instantiate_module(served("application/wasm"), {})).resolves.toBeInstanceOf(WebAssembly.Instance);
    expect(warn).not.toHaveBeenCalled();
  });

  it("warns once and falls back to bytes under another type", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(instantiate_module(served("text/plain"), {})).resolves.toBeInstanceOf(WebAssembly.Instance);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0][0])).toContain('"application/wasm"');
  });

  it("fails without fallback when a correctly typed module is broken", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const broken = new Response(new Uint8Array([1, 2, 3]), { headers: { "Content-Type": "application/wasm" } });
    await expect(instantiate_module(broken, {})).rejects.toThrow();
    expect(warn).not.toHaveBeenCalled();
  });

  it("instantiates plain bytes", async () => {
    await expect(instantiate_module(EMPTY_MODULE, {})).resolves.toBeInstanceOf(WebAssembly.Instance);
  });
});

describe("once", () => {
  it("starts a single time and answers the same promise afterwards", async () => {
    const start = vi.fn(async () => 42);
    const run = once(start);
    const first = run();
    expect(run()).toBe(first);
    await expect(first).resolves.toBe(42);
    expect(start).toHaveBeenCalledTimes(1);
  });
});
