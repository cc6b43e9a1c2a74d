import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { after_next_paint } from "./after_paint";

// A window whose frames come only when the test paints one.
function framed_window() {
  const callbacks: FrameRequestCallback[] = [];
  const win = {
    requestAnimationFrame: (callback: FrameRequestCallback) => callbacks.push(callback),
    setTimeout: (fn: () => void, ms?: number) => setTimeout(fn, ms),
    clearTimeout: (id: number) => clearTimeout(id),
  } as unknown as Window;
  return { win, paint: () => callbacks.splice(0).forEach((callback) => callback(0)) };
}

function watch(promise: Promise<void>) {
  const state = { settled: false };
  promise.then(() => (state.settled = true));
  return state;
}

describe("after_next_paint", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("settles in the task after the next frame's callbacks, not in them", async () => {
    const { win, paint } = framed_window();
    const waiting = watch(after_next_paint(win, 100));
    await vi.advanceTimersByTimeAsync(50);
    expect(waiting.settled).toBe(false);
    paint();
    await Promise.resolve();
    expect(waiting.settled).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(waiting.settled).toBe(true);
  });

  it("goes on without a frame after the limit (a hidden page paints none)", async () => {
    const { win } = framed_window();
    const waiting = watch(after_next_paint(win, 100));
    await vi.advanceTimersByTimeAsync(99);
    expect(waiting.settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(waiting.settled).toBe(true);
  });

  it("goes on in the next task where there are no frames at all", async () => {
    const waiting = watch(after_next_paint({} as Window));
    await Promise.resolve();
    expect(waiting.settled).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(waiting.settled).toBe(true);
  });
});
