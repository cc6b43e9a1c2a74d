#!/usr/bin/python3
"""Big answers and events across the bridge, timed inside the page (zarvel_payload_window).

For each shape ("highlight": [[colour, text], ...]; "font": {"fontBytes": [...]}; "text": one
string, the transport alone) and JSON size:
  answer: core.invoke until its promise settles with the value;
  native event: core.invoke asking the native side to send the payload as an event, until the
                page's listener has it;
  page emit: event.emit of the value from the page, through the native side, until the page's
             listener has it again.
The payload is built on the native side before the first timed call. "first" is the first
timed run in a fresh process, "median" over --runs runs. Run it under `taskset -c 0,1` for the
2-core figures; the load average is printed with the figures.

Usage: bench_bridge.py --window build/bench/shell/zarvel_payload_window [--runs 7]"""
import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "zarvel-desktop", "tests", "e2e"))
from harness import App  # noqa: E402

TIMES = """
const [shape, size, runs] = args;
const bridge = window.__ZARVEL__;
const waiters = { 'payload-event': [], 'payload-echo': [] };
for (const name of Object.keys(waiters)) {
  await bridge.event.listen(name, (event) => { const w = waiters[name].shift(); if (w) w(event.payload); });
}
const next = (name) => new Promise((resolve) => waiters[name].push(resolve));
const count = (v) => typeof v === 'string' ? v.length : Array.isArray(v) ? v.length : v.fontBytes.length;
await bridge.core.invoke('payload_prepare', { shape, size });
const out = { answer: [], event: [], emit: [], items: 0 };
for (let r = 0; r < runs; r++) {
  let t = performance.now();
  const value = await bridge.core.invoke('payload_answer', { shape, size });
  out.answer.push(performance.now() - t);
  out.items = count(value);
  t = performance.now();
  const arrived = next('payload-event');
  await bridge.core.invoke('payload_event', { shape, size });
  if (count(await arrived) !== out.items) throw new Error('the event lost items');
  out.event.push(performance.now() - t);
  t = performance.now();
  const echoed = next('payload-echo');
  bridge.event.emit('payload-echo', value);
  if (count(await echoed) !== out.items) throw new Error('the echo lost items');
  out.emit.push(performance.now() - t);
}
return out;
"""

SIZES_MB = (0.1, 1.0, 3.5, 10.0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--shapes", default="highlight,font,text")
    parser.add_argument("--sizes", default=",".join(str(mb) for mb in SIZES_MB), help="JSON sizes in MB")
    args = parser.parse_args()
    print(f"load average: {os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f} {os.getloadavg()[2]:.1f}; "
          f"cores allowed: {len(os.sched_getaffinity(0))}")
    print(f"{'shape':<10}{'MB':>6}{'items':>10}   answer first/median   native event first/median   page emit first/median")
    for shape in args.shapes.split(","):
        for mb in map(float, args.sizes.split(",")):
            with App(binary=args.window) as app:
                # A 10 MB payload took longer than WebDriver's default 30 s for all runs.
                app.driver.request("POST", f"/session/{app.driver.session}/timeouts", {"script": 900_000})
                t = app.js_async(TIMES, shape, int(mb * 1_000_000), args.runs)
            cells = "   ".join(f"{t[k][0]:8.1f} /{statistics.median(t[k]):7.1f} ms" for k in ("answer", "event", "emit"))
            print(f"{shape:<10}{mb:>6}{t['items']:>10}   {cells}", flush=True)


if __name__ == "__main__":
    main()
