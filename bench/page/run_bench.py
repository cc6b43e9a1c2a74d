#!/usr/bin/python3
"""Page benchmarks on the real executable under Xvfb, through the end-to-end harness.

  start:  process start to the page's App mounted (the page's "app-mounted" performance mark);
  result: a compile result holding a 1 MB font as a JSON list of numbers: the page's share
          (parse the JSON reply, check the byte list, write it again for the emit) and, when the
          bridge answers, the full trip page -> native -> page listener; the same trip with the
          font as raw bytes (a Uint8Array, as the program now sends it).

Usage: bench/page/run_bench.py [--runs N]   (ZARVEL_BIN: the executable, default build/bin/zarvel)"""
import argparse
import os
import statistics
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "zarvel-desktop" / "tests" / "e2e"))
from harness import App, InvokeError, wait_until  # noqa: E402

MOUNTED = """
const mark = performance.getEntriesByName('app-mounted')[0];
return mark ? [performance.timeOrigin, mark.startTime] : null;
"""

PAGE_SHARE = """
const size = args[0];
const fontBytes = new Array(size);
for (let i = 0; i < size; i++) fontBytes[i] = (i * 31) & 255;
const reply = JSON.stringify({ features: [{ enabled: true, table: 'GSUB', tag: 'liga' }], fontBytes });
const t0 = performance.now();
const result = JSON.parse(reply);
const t1 = performance.now();
const bytes = result.fontBytes.map((b) => { if (!Number.isInteger(b) || b < 0 || b > 255) throw b; return b; });
const t2 = performance.now();
JSON.stringify({ event: 'compile-preview-completed', payload: result });
const t3 = performance.now();
return { parse: t1 - t0, decode: t2 - t1, write: t3 - t2, length: bytes.length, json: reply.length };
"""

ROUND_TRIP = """
const [size, raw] = args;
const bridge = window.__ZARVEL__;
const fontBytes = raw ? new Uint8Array(size) : new Array(size);
for (let i = 0; i < size; i++) fontBytes[i] = (i * 31) & 255;
const result = { features: [{ enabled: true, table: 'GSUB', tag: 'liga' }], fontBytes };
let t0 = 0;
const arrived = new Promise((resolve) => {
  bridge.event.listen('compile-preview-completed', (event) => {
    if (event.payload.fontBytes.length === size) resolve(performance.now() - t0);
  });
});
await new Promise((r) => setTimeout(r, 200));
t0 = performance.now();
bridge.event.emit('compile-preview-completed', result);
return await Promise.race([arrived, new Promise((r) => setTimeout(() => r(null), 20000))]);
"""

SIZE = 1_000_000


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    opts = parser.parse_args()
    os.environ.setdefault("ZARVEL_BIN", str(ROOT / "build" / "bin" / "zarvel"))
    starts, pages, shares, trips, raw_trips = [], [], [], [], []
    for _ in range(opts.runs):
        with App() as app:
            origin, mounted = wait_until(lambda: app.js(MOUNTED), timeout=30, what="the mounted App")
            starts.append(origin + mounted - app.started_wall * 1000)
            pages.append(mounted)
            shares.append(app.js_async(PAGE_SHARE, SIZE))
            for raw, into in ((False, trips), (True, raw_trips)):
                try:
                    into.append(app.js_async(ROUND_TRIP, SIZE, raw))
                except InvokeError as e:
                    into.append(None)
                    print(f"bridge round trip failed: {e}", file=sys.stderr)
    med = statistics.median
    print(f"page start, process start to App mounted: median {med(starts):.0f} ms "
          f"(min {min(starts):.0f}, max {max(starts):.0f}; {opts.runs} runs)")
    print(f"  of which the page's own part, navigation start to App mounted: median {med(pages):.0f} ms")
    print(f"1 MB font result ({shares[0]['json']} bytes of JSON), page share: "
          f"parse {med(s['parse'] for s in shares):.1f} ms, check bytes {med(s['decode'] for s in shares):.1f} ms, "
          f"write for emit {med(s['write'] for s in shares):.1f} ms")
    for what, values in (("number list", trips), ("raw bytes", raw_trips)):
        done = [t for t in values if t is not None]
        if done:
            print(f"1 MB font result ({what}) page -> native -> page listener: median {med(done):.0f} ms "
                  f"(first {done[0]:.0f}, min {min(done):.0f}, max {max(done):.0f})")
        else:
            print(f"1 MB font result ({what}) page -> native -> page listener: no answer from the bridge")


if __name__ == "__main__":
    main()
