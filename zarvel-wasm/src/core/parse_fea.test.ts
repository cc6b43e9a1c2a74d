import { describe, expect, it, vi } from "vitest";

import { core_ready, parse_fea, parse_fea_when_ready, set_core_module, type CoreModule, type ParseOutcome } from "./parse_fea";

const parsed: ParseOutcome = { ok: true, language_systems: [], features: ["liga"], lookups: [], glyph_classes: 0, mark_classes: 0 };

// An instance that answers until it is told to abort, and from then on throws on every call, as an
// Emscripten module does after abort().
function instance(): CoreModule & { abort(): void } {
  let aborted = false;
  return {
    abort: () => (aborted = true),
    parse_fea: () => {
      if (aborted) throw new WebAssembly.RuntimeError("Aborted()");
      return parsed;
    },
  };
}

describe("the page's core after a failed call", () => {
  it("drops the broken instance and answers the next call on a fresh one", async () => {
    const first = instance();
    const fresh = instance();
    const start = vi.fn(async () => fresh);
    set_core_module(first, start);
    expect(parse_fea("a")).toEqual(parsed);
    expect(start).not.toHaveBeenCalled();

    first.abort();
    expect(() => parse_fea("a")).toThrow("Aborted()");
    await expect(parse_fea_when_ready("a")).resolves.toEqual(parsed);
    expect(parse_fea("a")).toEqual(parsed);  // the fresh one, synchronously
    expect(start).toHaveBeenCalledTimes(1);
  });

  it("starts one fresh instance however many calls wait for it", async () => {
    const first = instance();
    let release: (core: CoreModule) => void = () => {};
    const start = vi.fn(() => new Promise<CoreModule>((resolve) => (release = resolve)));
    set_core_module(first, start);
    first.abort();
    expect(() => parse_fea("a")).toThrow();
    expect(() => parse_fea("a")).toThrow("restarting");
    const waiting = [parse_fea_when_ready("a"), parse_fea_when_ready("b")];
    release(instance());
    await expect(Promise.all(waiting)).resolves.toEqual([parsed, parsed]);
    expect(start).toHaveBeenCalledTimes(1);
  });

  it("tries again when a fresh instance could not be started", async () => {
    const first = instance();
    const start = vi
      .fn<() => Promise<CoreModule>>()
      .mockRejectedValueOnce(new Error("out of memory"))
      .mockResolvedValue(instance());
    set_core_module(first, start);
    first.abort();
    expect(() => parse_fea("a")).toThrow();
    await expect(parse_fea_when_ready("a")).rejects.toThrow("out of memory");
    await expect(core_ready()).resolves.toBeDefined();
    await expect(parse_fea_when_ready("a")).resolves.toEqual(parsed);
    expect(start).toHaveBeenCalledTimes(2);
  });
});
