#!/usr/bin/python3
"""Shaping preview and compiled glyph grid in the real executable under Xvfb (end-to-end harness).

For each font (the sample, and generated UFOs of 1,000 and 2,000 glyphs) it opens the UFO,
runs Compile and Preview (Ctrl+P) and reads the page's timing marks:
  answer -> grid:    the command's answer reaching the page to the grid built and a frame later
  event -> preview:  the compile event reaching the preview to the canvas drawn with the new shaping
  keystroke/toggle:  the input or checkbox event to the canvas redrawn (and a frame later)

Usage: bench/preview/run_bench.py [--runs N] [--fonts sample,1000,2000]
(ZARVEL_BIN: the executable, default build/bin/zarvel)"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "zarvel-desktop" / "tests" / "e2e"))
from harness import App, wait_until  # noqa: E402

SAMPLE_TEXT = "fi AV"
CJK_TEXT = "".join(chr(0x4E00 + i) for i in range(10))

# Stamps the first frame after the grid has been built. (Waiting for the page's own emit would
# also count that result's trip through the native side and back.)
HOOKS = """
window.__bench = { frames: [] };
new PerformanceObserver((list) => {
  if (list.getEntries().some((e) => e.name === 'glyph-grid-built')) {
    requestAnimationFrame(() => window.__bench.frames.push(performance.now()));
  }
}).observe({ type: 'mark' });
"""

MARKS = """
const times = (name) => performance.getEntriesByName(name).map((e) => e.startTime);
return { received: times('preview-result-received'), drawn: times('preview-drawn'),
         grid: times('glyph-grid-built'), list: times('glyph-list-start'), listed: times('glyph-list-built'),
         answers: times('compile-answer-received'), frames: window.__bench.frames,
         cards: document.querySelectorAll('.glyph-card').length,
         status: document.querySelector('.shaper-preview-container .status-text').textContent };
"""

# One change, then the time to the canvas drawn with it and to the next frame.
REDRAW = """
const [kind, value] = args;
const before = performance.getEntriesByName('preview-drawn').length;
const t0 = performance.now();
if (kind === 'type') {
  const input = document.querySelector('.preview-input');
  input.value = value;
  input.dispatchEvent(new InputEvent('input', { bubbles: true }));
} else {
  document.querySelectorAll('.shaper-preview-container .tech-badge input')[value].click();
}
const drawn = await new Promise((resolve) => {
  const poll = () => {
    const marks = performance.getEntriesByName('preview-drawn');
    if (marks.length > before) resolve(marks[before].startTime); else setTimeout(poll, 0);
  };
  poll();
});
const frame = await new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
return [drawn - t0, frame - t0];
"""


def make_ufo(count, folder):
    path = Path(folder) / f"Bench{count}.ufo"
    subprocess.run(["/usr/bin/python3", str(ROOT / "bench" / "ufo" / "generate_large_ufo.py"), str(path), str(count)],
                   check=True)
    return path


def after(times, start):
    return [t for t in times if t >= start]


def run_font(ufo, text, runs):
    with App() as app:
        app.listen("font-loaded")
        app.key("ctrl+o")
        app.answer_file_dialog(str(ufo))
        app.wait_for_event("font-loaded", timeout=60)
        app.js_async(HOOKS)
        app.listen("compile-preview-completed")
        pressed = time.monotonic()
        app.key("ctrl+p")
        app.wait_for_event("compile-preview-completed", count=2, timeout=600)
        compile_wall = time.monotonic() - pressed
        marks = wait_until(lambda: (lambda m: len(m["frames"]) >= 1 and m["status"] == "✅ Shaping Success" and m)(
            app.js(MARKS)), timeout=60, what="the grid and the preview")
        size = len(app.events("compile-preview-completed")[0]["fontBytes"])
        answer = marks["answers"][0]
        list_start = after(marks["list"], answer)[0] - answer
        list_built = after(marks["listed"], answer)[0] - answer
        grid_built = after(marks["grid"], answer)[0] - answer
        grid_frame = marks["frames"][0] - answer
        received = marks["received"][0]
        # the first drawing after a font repaints the previous glyphs; the second has the new shaping
        preview = after(marks["drawn"], received)[1] - received
        typed, toggled = [], []
        for i in range(runs):
            typed.append(app.js_async(REDRAW, "type", text if i % 2 else text[::-1]))
            if app.js("return document.querySelectorAll('.shaper-preview-container .tech-badge input').length;"):
                toggled.append(app.js_async(REDRAW, "toggle", 0))
        load = os.getloadavg()[0]
    return {"size": size, "cards": marks["cards"], "compile_wall": compile_wall, "grid_built": grid_built,
            "list_start": list_start, "list_built": list_built,
            "grid_frame": grid_frame, "preview": preview, "typed": typed, "toggled": toggled, "load": load}


def describe(values):
    if not values:
        return "n/a"
    drawn = [v[0] for v in values]
    frame = [v[1] for v in values]
    return (f"drawn median {statistics.median(drawn):.1f} ms (first {drawn[0]:.1f}, max {max(drawn):.1f}); "
            f"next frame median {statistics.median(frame):.1f} ms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--fonts", default="sample,1000,2000")
    opts = parser.parse_args()
    os.environ.setdefault("ZARVEL_BIN", str(ROOT / "build" / "bin" / "zarvel"))
    with tempfile.TemporaryDirectory(prefix="zarvel-bench-preview-") as folder:
        for font in opts.fonts.split(","):
            if font == "sample":
                ufo, text = ROOT / "examples" / "Sample.ufo", SAMPLE_TEXT
            else:
                ufo, text = make_ufo(int(font), folder), CJK_TEXT
            r = run_font(ufo, text, opts.runs)
            print(f"{font}: {r['cards']} glyphs, {r['size'] / 1e6:.2f} MB font, load {r['load']:.1f}")
            print(f"  Ctrl+P to both results in the page: {r['compile_wall'] * 1000:.0f} ms (compiler included)")
            print(f"  answer in the page -> glyph list started {r['list_start']:.1f} ms (console, byte checks), "
                  f"list built {r['list_built']:.1f} ms, grid built {r['grid_built']:.1f} ms, next frame {r['grid_frame']:.1f} ms")
            print(f"  compile event in the preview -> canvas drawn with the new shaping: {r['preview']:.1f} ms")
            print(f"  keystroke: {describe(r['typed'])}")
            print(f"  toggle:    {describe(r['toggled'])}")


if __name__ == "__main__":
    main()
