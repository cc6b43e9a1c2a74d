#!/usr/bin/python3
"""Shaping preview and compiled glyph grid in the real executable under Xvfb (end-to-end harness).

For each font (the sample, and generated UFOs of N glyphs: 2,000 glyphs make a 0.36 MB font,
7,300 about 1 MB) it opens the UFO and runs Compile and Preview (Ctrl+P) several times in one run
of the program, each time with a new font (its revision changes), and reads each stage of the
font's way from the compiler's exit to the preview and the grid on one wall clock: the program
runs from a copy whose fontc wrapper stamps the compiler's exit, the native side writes its stage
marks to the file named in ZARVEL_TIMING_MARKS, and the page's marks are read with its time
origin. Then keystroke/toggle: the input or checkbox event to the canvas redrawn (and a frame
later). See README.md beside this file.

Usage: bench/preview/run_bench.py [--runs N] [--compiles N] [--fonts sample,1000,2000,7300]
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

# Stamps the frame that shows the grid (a callback of the second animation frame after the build
# runs once the first has been styled, laid out and painted) and the paint after each canvas
# drawing (a task queued from the next animation frame runs after that frame is painted). The
# page's marks are caught as they are made, so these frames are asked for before anything the
# page asks for later. (Waiting for the page's own emit would also count that result's trip
# through the native side and back.)
HOOKS = """
window.__bench = { frames: [], preview_frames: [] };
const mark = performance.mark.bind(performance);
performance.mark = (name, ...rest) => {
  const entry = mark(name, ...rest);
  const at = entry.startTime;
  if (name === 'glyph-grid-built') {
    requestAnimationFrame(() => requestAnimationFrame((t) => window.__bench.frames.push([at, t])));
  }
  if (name === 'preview-drawn') {
    requestAnimationFrame(() => setTimeout(() => window.__bench.preview_frames.push([at, performance.now()])));
  }
  return entry;
};
"""

# Runs the real compiler, stamps the wall clock when it has ended and leaves at once (without the
# interpreter's own clean-up, which would count as the program's time).
COMPILER_WRAPPER = """#!/usr/bin/python3
import os, subprocess, sys, time
code = subprocess.call([os.environ["ZARVEL_BENCH_FONTC"], *sys.argv[1:]])
with open(os.environ["ZARVEL_BENCH_COMPILER_EXIT"], "a") as f:
    f.write(f"{time.time() * 1000}\\n")
sys.stdout.flush()
sys.stderr.flush()
os._exit(code)
"""

PAGE_MARKS = ["bridge-event-arrived", "bridge-bytes-fetched", "preview-result-received", "preview-shaped",
              "preview-drawn", "compile-answer-received", "glyph-list-start", "glyph-list-built", "glyph-grid-built"]

# Waits in the page until the compile's two results have come and every drawing and grid has had
# its frames, then answers the marks. (Asking from outside while a large grid is built makes the
# driver take the page for hung.)
MARKS = """
const [names, results] = args;
const read = () => {
  const marks = {};
  for (const name of names) marks[name] = performance.getEntriesByName(name).map((e) => e.startTime);
  return { origin: performance.timeOrigin, marks, frames: window.__bench.frames,
           preview_frames: window.__bench.preview_frames,
           results: (window.__zarvelRecorded || {})['compile-preview-completed']?.length ?? 0,
           status: document.querySelector('.shaper-preview-container .status-text').textContent };
};
for (;;) {
  const m = read();
  if (m.results >= results && m.frames.length >= 1 && m.frames.length === m.marks['glyph-grid-built'].length
      && m.preview_frames.length === m.marks['preview-drawn'].length && m.status === '✅ Shaping Success') {
    return { ...m, cards: document.querySelectorAll('.glyph-card').length };
  }
  await new Promise((resolve) => setTimeout(resolve, 200));
}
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
    """A copy of the program whose side-car compiler stamps its exit; the stamp files (compiler exit, native
    stage marks)."""
    program = Path(os.environ["ZARVEL_BIN"])
    bin_dir = Path(folder) / "bin"
    bin_dir.mkdir()
    shutil.copy2(program, bin_dir / program.name)
    wrapper = bin_dir / "fontc"
    wrapper.write_text(COMPILER_WRAPPER)
    wrapper.chmod(0o755)
    stamps = Path(folder) / "compiler-exit.txt"
    native = Path(folder) / "native-marks.txt"
    env = {"ZARVEL_BENCH_FONTC": str(program.parent / "fontc"), "ZARVEL_BENCH_COMPILER_EXIT": str(stamps),
           "ZARVEL_TIMING_MARKS": str(native)}
    return str(bin_dir / program.name), env, stamps, native


def read_native_marks(path):
    marks = {}
    if path.exists():
        for line in path.read_text().splitlines():
            name, at = line.split()
            marks.setdefault(name, []).append(float(at))
    return marks


# Stages of one compile, in wall-clock milliseconds after the compiler's exit, in the order they happen.
NATIVE_STAGES = [("font-read", ".ttf read"), ("event-posted", "event handed to the shell"),
                 ("event-sent", "event script sent to the page"),
                 ("parked-served", "first parked bytes served"), ("compile-folder-removed", "compile folder removed")]
PAGE_STAGES = [("bridge-event-arrived", "event script runs in the page"), ("bridge-bytes-fetched", "event's bytes fetched"),
               ("preview-result-received", "preview hears the result"), ("preview-shaped", "text shaped with the new font"),
               ("preview-drawn", "canvas drawn with the new shaping"), ("preview-frame", "frame painted with it"),
               ("compile-answer-received", "answer in the page"), ("glyph-grid-built", "grid built"),
               ("grid-frame", "frame painted with the grid")]


def compile_stages(exit_ms, native, page, origin, frames, preview_frames):
    """One compile's stage times after the compiler's exit (None where a mark is missing)."""
    stages = {}
    for name, _ in NATIVE_STAGES:
        later = after(native.get(name, []), exit_ms)
        stages[name] = later[0] - exit_ms if later else None
    wall = {name: [origin + t for t in times] for name, times in page.items()}
    for name, _ in PAGE_STAGES:
        later = after(wall.get(name, []), exit_ms)
        stages[name] = later[0] - exit_ms if later else None
    # the first drawing after a font repaints the previous glyphs; the second has the new shaping
    received = after(wall["preview-result-received"], exit_ms)[0]
    drawn = after(wall["preview-drawn"], received)[1]
    stages["preview-drawn"] = drawn - exit_ms
    painted = [origin + t for at, t in preview_frames if origin + at >= drawn]
    stages["preview-frame"] = painted[0] - exit_ms if painted else None
    grid = [origin + t for at, t in frames if origin + at >= exit_ms]
    stages["grid-frame"] = grid[0] - exit_ms if grid else None
    return stages


def run_font(ufo, text, runs, compiles, program):
    binary, env, stamps, native_marks = program
    stamps.unlink(missing_ok=True)
    native_marks.unlink(missing_ok=True)
    with App(binary=binary, env=env) as app:
        app.listen("font-loaded")
        app.key("ctrl+o")
        app.answer_file_dialog(str(ufo))
        app.wait_for_event("font-loaded", timeout=60)
        app.js_async(HOOKS)
        # a large font's compile takes longer than the driver's usual 30 s for a script
        app.driver.request("POST", f"/session/{app.driver.session}/timeouts", {"script": 600_000})
        app.listen("compile-preview-completed")
        features = app.events("font-loaded")[0]["feacontent"] or ""
        loads, walls = [], []
        for done in range(compiles):
            if done:
                # A new font each time (its revision), with the same glyphs: the preview redraws,
                # the glyph list is read again, the grid stays.
                app.invoke("update_fea_content", {"content": f"{features}\ntable head {{ FontRevision 1.{done}; }} head;\n"})
            pressed = time.monotonic()
            app.key("ctrl+p")
            # Counts only: reading the recorded payloads would copy the font in the page meanwhile.
            marks = app.js_async(MARKS, PAGE_MARKS, 2 * (done + 1))
            walls.append(time.monotonic() - pressed)
            loads.append(os.getloadavg()[0])
        size = app.js("return window.__zarvelRecorded['compile-preview-completed'][0].fontBytes.length;")
        exits = [float(line) for line in stamps.read_text().split()]
        native = read_native_marks(native_marks)
        per_compile = [compile_stages(exit_ms, native, marks["marks"], marks["origin"], marks["frames"],
                                      marks["preview_frames"]) for exit_ms in exits]
        typed, toggled = [], []
        for i in range(runs):
            typed.append(app.js_async(REDRAW, "type", text if i % 2 else text[::-1]))
            if app.js("return document.querySelectorAll('.shaper-preview-container .tech-badge input').length;"):
                toggled.append(app.js_async(REDRAW, "toggle", 0))
    return {"size": size, "cards": marks["cards"], "walls": walls, "stages": per_compile,
            "typed": typed, "toggled": toggled, "loads": loads}


def describe(values):
    if not values:
        return "n/a"
    drawn = [v[0] for v in values]
    frame = [v[1] for v in values]
    return (f"drawn median {statistics.median(drawn):.1f} ms (first {drawn[0]:.1f}, max {max(drawn):.1f}); "
            f"next frame median {statistics.median(frame):.1f} ms")


def stage_line(label, values):
    known = [v for v in values if v is not None]
    if not known:
        return f"    {label:<36} n/a"
    first = "n/a" if values[0] is None else f"{values[0]:.1f}"
    return f"    {label:<36} median {statistics.median(known):7.1f}   first {first:>7}   max {max(known):7.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20, help="keystrokes and toggles per font")
    parser.add_argument("--compiles", type=int, default=3, help="compiles per font, in one run of the program")
    parser.add_argument("--fonts", default="sample,1000,2000,7300")
    opts = parser.parse_args()
    os.environ.setdefault("ZARVEL_BIN", str(ROOT / "build" / "bin" / "zarvel"))
    with tempfile.TemporaryDirectory(prefix="zarvel-bench-preview-") as folder:
        program = stamped_program(folder)
        for font in opts.fonts.split(","):
            if font == "sample":
                ufo, text = ROOT / "examples" / "Sample.ufo", SAMPLE_TEXT
            else:
                ufo, text = make_ufo(int(font), folder), CJK_TEXT
            r = run_font(ufo, text, opts.runs, opts.compiles, program)
            loads = ", ".join(f"{load:.1f}" for load in r["loads"])
            print(f"{font}: {r['cards']} glyphs, {r['size'] / 1e6:.2f} MB font, {len(r['stages'])} compiles, "
                  f"load {loads}; ms after the compiler's exit:")
            for name, label in NATIVE_STAGES + PAGE_STAGES:
                print(stage_line(label, [s[name] for s in r["stages"]]))
            print(f"  Ctrl+P to both results in the page: first {r['walls'][0] * 1000:.0f} ms (compiler included)")
            print(f"  keystroke: {describe(r['typed'])}")
            print(f"  toggle:    {describe(r['toggled'])}")


if __name__ == "__main__":
    main()
