#!/usr/bin/python3
"""Shaping preview and compiled glyph grid in the real executable under Xvfb (end-to-end harness).

For each font (the sample, and generated UFOs of N glyphs: 2,000 glyphs make a 0.36 MB font,
5,600 about 1 MB) it opens the UFO, runs Compile and Preview (Ctrl+P) and reads the page's
timing marks:
  answer -> grid:    the command's answer reaching the page to the grid built, and to the frame
                     that shows it (the second animation frame after the build: the first runs
                     before the page is styled, laid out and painted)
  compiler exit -> preview: the side-car compiler's exit to the canvas drawn with the new font
                     (the program runs from a copy whose fontc wrapper stamps the wall clock when
                     the real compiler has ended; the page's marks are read on the same clock)
  keystroke/toggle:  the input or checkbox event to the canvas redrawn (and a frame later)

Usage: bench/preview/run_bench.py [--runs N] [--fonts sample,1000,2000,5600]
(ZARVEL_BIN: the executable, default build/bin/zarvel)"""
import argparse
import os
import shutil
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

# Stamps the frame that shows the grid: a callback of the second animation frame after the build
# runs once the first has been styled, laid out and painted. (Waiting for the page's own emit
# would also count that result's trip through the native side and back.)
HOOKS = """
window.__bench = { frames: [] };
new PerformanceObserver((list) => {
  if (list.getEntries().some((e) => e.name === 'glyph-grid-built')) {
    requestAnimationFrame(() => requestAnimationFrame(() => window.__bench.frames.push(performance.now())));
  }
}).observe({ type: 'mark' });
"""

# Runs the real compiler and stamps the wall clock when it has ended.
COMPILER_WRAPPER = """#!/usr/bin/python3
import os, subprocess, sys, time
code = subprocess.call([os.environ["ZARVEL_BENCH_FONTC"], *sys.argv[1:]])
with open(os.environ["ZARVEL_BENCH_COMPILER_EXIT"], "a") as f:
    f.write(f"{time.time() * 1000}\\n")
sys.exit(code)
"""

MARKS = """
const times = (name) => performance.getEntriesByName(name).map((e) => e.startTime);
return { origin: performance.timeOrigin, received: times('preview-result-received'), drawn: times('preview-drawn'),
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


def stamped_program(folder):
    """A copy of the program whose side-car compiler stamps its exit; the stamp file."""
    program = Path(os.environ["ZARVEL_BIN"])
    bin_dir = Path(folder) / "bin"
    bin_dir.mkdir()
    shutil.copy2(program, bin_dir / program.name)
    wrapper = bin_dir / "fontc"
    wrapper.write_text(COMPILER_WRAPPER)
    wrapper.chmod(0o755)
    stamps = Path(folder) / "compiler-exit.txt"
    env = {"ZARVEL_BENCH_FONTC": str(program.parent / "fontc"), "ZARVEL_BENCH_COMPILER_EXIT": str(stamps)}
    return str(bin_dir / program.name), env, stamps


def run_font(ufo, text, runs, program):
    binary, env, stamps = program
    stamps.unlink(missing_ok=True)
    with App(binary=binary, env=env) as app:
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
        size = app.js("return window.__zarvelRecorded['compile-preview-completed'][0].fontBytes.length;")
        answer = marks["answers"][0]
        list_start = after(marks["list"], answer)[0] - answer
        list_built = after(marks["listed"], answer)[0] - answer
        grid_built = after(marks["grid"], answer)[0] - answer
        grid_frame = marks["frames"][0] - answer
        received = marks["received"][0]
        # the first drawing after a font repaints the previous glyphs; the second has the new shaping
        drawn = after(marks["drawn"], received)[1]
        preview = drawn - received
        compiler_exit = float(stamps.read_text().split()[0])
        exit_to_preview = marks["origin"] + drawn - compiler_exit
        typed, toggled = [], []
        for i in range(runs):
            typed.append(app.js_async(REDRAW, "type", text if i % 2 else text[::-1]))
            if app.js("return document.querySelectorAll('.shaper-preview-container .tech-badge input').length;"):
                toggled.append(app.js_async(REDRAW, "toggle", 0))
        load = os.getloadavg()[0]
    return {"size": size, "cards": marks["cards"], "compile_wall": compile_wall, "grid_built": grid_built,
            "list_start": list_start, "list_built": list_built,
            "grid_frame": grid_frame, "preview": preview, "exit_to_preview": exit_to_preview,
            "typed": typed, "toggled": toggled, "load": load}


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
        program = stamped_program(folder)
        for font in opts.fonts.split(","):
            if font == "sample":
                ufo, text = ROOT / "examples" / "Sample.ufo", SAMPLE_TEXT
            else:
                ufo, text = make_ufo(int(font), folder), CJK_TEXT
            r = run_font(ufo, text, opts.runs, program)
            print(f"{font}: {r['cards']} glyphs, {r['size'] / 1e6:.2f} MB font, load {r['load']:.1f}")
            print(f"  Ctrl+P to both results in the page: {r['compile_wall'] * 1000:.0f} ms (compiler included)")
            print(f"  answer in the page -> glyph list started {r['list_start']:.1f} ms (console, byte checks), "
                  f"list built {r['list_built']:.1f} ms, grid built {r['grid_built']:.1f} ms, "
                  f"frame showing it {r['grid_frame']:.1f} ms")
            print(f"  compiler exit -> canvas drawn with the new font: {r['exit_to_preview']:.1f} ms "
                  f"(of which the compile event in the preview -> drawn: {r['preview']:.1f} ms)")
            print(f"  keystroke: {describe(r['typed'])}")
            print(f"  toggle:    {describe(r['toggled'])}")


if __name__ == "__main__":
    main()
