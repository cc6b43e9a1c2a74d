#!/usr/bin/python3
"""Shell benchmarks, each under its own Xvfb, driven through WebKitWebDriver.

- bridge round trip: median time of `core.invoke("check_unsaved_changes")`, awaited one after
  another inside the page;
- start to first paint: from starting the process to the page's first paint (the page's
  first-contentful-paint entry on its own clock, compared with the wall-clock start), for the
  application and for a minimal GTK + WebKitGTK window that shows the same page from the same
  scheme. Runs alternate between the two so that both see the same machine state.
"""
import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "zarvel-desktop", "tests", "e2e"))
from harness import App, wait_until  # noqa: E402

PAINT = """
  const entry = () => performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint')
                   || performance.getEntriesByType('paint').find(e => e.name === 'first-paint');
  for (let i = 0; i < 100 && !entry(); i++) await new Promise(r => setTimeout(r, 50));
  const e = entry();
  return e ? performance.timeOrigin + e.startTime : null;
"""

# The page's clock is coarse (about 1 ms), so time blocks of calls and divide.
ROUND_TRIPS = """
  const [blocks, perBlock] = args;
  const times = [];
  for (let b = 0; b < blocks; b++) {
    const t = performance.now();
    for (let i = 0; i < perBlock; i++) await window.__ZARVEL__.core.invoke('check_unsaved_changes');
    times.push((performance.now() - t) / perBlock);
  }
  return times;
"""


def first_paint_ms(binary, bridge):
    with App(binary=binary, bridge=bridge) as app:
        painted = app.js_async(PAINT)
        if painted is None:
            raise RuntimeError("the page reported no paint")
        return painted - app.started_wall * 1000.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--minimal", required=True)
    parser.add_argument("--starts", type=int, default=9)
    parser.add_argument("--calls", type=int, default=2000)
    args = parser.parse_args()

    with App(binary=args.app) as app:
        app.js_async(ROUND_TRIPS, 2, 50)  # warm-up
        times = app.js_async(ROUND_TRIPS, args.calls // 50, 50)
    print(f"bridge round trip (check_unsaved_changes, {args.calls} calls in blocks of 50): "
          f"median {statistics.median(times):.3f} ms per call, slowest block {max(times):.3f} ms per call")

    ours, minimal = [], []
    for _ in range(args.starts):
        ours.append(first_paint_ms(args.app, True))
        minimal.append(first_paint_ms(args.minimal, False))
    m_ours, m_min = statistics.median(ours), statistics.median(minimal)
    paired = statistics.median(o - m for o, m in zip(ours, minimal))  # each pair ran back to back
    print(f"start to first paint over {args.starts} starts (median): zarvel {m_ours:.1f} ms, "
          f"minimal window {m_min:.1f} ms; median of paired differences {paired:+.1f} ms ({paired / m_min * 100:+.1f} %)")
    print("  zarvel:  " + " ".join(f"{v:.0f}" for v in ours))
    print("  minimal: " + " ".join(f"{v:.0f}" for v in minimal))


if __name__ == "__main__":
    main()
