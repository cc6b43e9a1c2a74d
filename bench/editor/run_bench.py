#!/usr/bin/python3
"""Keystroke to coloured text, in the real window under Xvfb (through the end-to-end harness).

For generated feature files of 1,000, 5,000 and 10,000 lines, each opened as a font's
features.fea, one real key press at a time goes into the middle of the text and the page records:

  handler: the input handler's own time, which is how long typing is held up;
  bridge:  from the page sending the text to be coloured until the answer is back;
  apply:   from the answer to the colour layer's row showing the typed character;
  total:   from the key press to that row showing it (the goal: 50 ms median at 5,000 lines).

It also times a redraw that rebuilds every row, what the layer would cost without row reuse.

Usage: bench/editor/run_bench.py [--keys N] [--sizes 1000,5000,10000]
(ZARVEL_BIN: the executable, default build/bin/zarvel; FEA_SAMPLE_TEXT: the generator, default
build/bench/editor/fea_sample_text)"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "zarvel-desktop" / "tests" / "e2e"))
from harness import App, wait_until  # noqa: E402

SAMPLE_UFO = ROOT / "examples" / "Sample.ufo"

INSTALL = """
const box = document.querySelector('.editor-container textarea');
const layer = document.querySelector('.editor-container [aria-hidden]');
const bench = window.__bench = { samples: [], current: null };
const core = window.__ZARVEL__.core;
const invoke = core.invoke;
core.invoke = function (command, args) {
  const answer = invoke.call(this, command, args);
  const sample = bench.current;
  if (command === 'highlight_fea' && sample && sample.sent === undefined) {
    sample.sent = performance.now();
    answer.then(() => { sample.answered = performance.now(); }, () => {});
  }
  return answer;
};
window.addEventListener('keydown', (e) => {
  if (bench.current) bench.current.key = e.timeStamp;
}, true);
window.addEventListener('input', () => {
  if (bench.current) bench.current.handled = performance.now();
});
new MutationObserver(() => {
  const s = bench.current;
  if (!s || s.shown !== undefined) return;
  const row = layer.children[s.line];
  if (row && row.textContent === s.expected) {
    s.shown = performance.now();
    bench.samples.push(s);
    bench.current = null;
  }
}).observe(layer, { childList: true, subtree: true, characterData: true });
return true;
"""

# Puts the caret at the end of line `line` and arms one sample for the next typed character.
ARM = """
const [line, ch] = args;
const box = document.querySelector('.editor-container textarea');
const lines = box.value.split('\\n');
let at = 0;
for (let i = 0; i < line; i++) at += lines[i].length + 1;
at += lines[line].length;
box.focus();
box.setSelectionRange(at, at);
window.__bench.current = { line, expected: lines[line] + ch + '\\n' };
return at;
"""

FULL_REDRAW = """
const layer = document.querySelector('.editor-container [aria-hidden]');
const rows = Array.from(layer.children).map((row) =>
  Array.from(row.children).map((span) => [span.getAttribute('style'), span.textContent]));
const copy = layer.cloneNode(false);
layer.parentElement.insertBefore(copy, layer);
const t0 = performance.now();
for (const tokens of rows) {
  const row = document.createElement('div');
  row.className = 'h-6 flex items-center';
  for (const [style, text] of tokens) {
    const span = document.createElement('span');
    span.setAttribute('style', style);
    span.textContent = text;
    row.appendChild(span);
  }
  copy.appendChild(row);
}
copy.getBoundingClientRect();
const t1 = performance.now();
copy.remove();
return t1 - t0;
"""


def generate(lines: int, generator: str) -> str:
    return subprocess.run([generator, str(lines)], capture_output=True, text=True, check=True).stdout


def open_font(app: App, ufo: Path) -> None:
    app.listen("font-loaded")
    app.key("ctrl+o")
    app.answer_file_dialog(str(ufo))
    app.wait_for_event("font-loaded", timeout=60)
    wait_until(lambda: app.js("return document.querySelector('.status-text').textContent")
               == "Status: Loaded FEA content", timeout=60, what="the loaded text")
    wait_until(lambda: app.js("return document.querySelector('.editor-container [aria-hidden]')"
                              ".children.length") >= 1000, timeout=120, what="the first colouring")


def run_size(app: App, work: Path, lines: int, keys: int, generator: str) -> dict:
    ufo = work / f"Lines{lines}.ufo"
    shutil.copytree(SAMPLE_UFO, ufo)
    (ufo / "features.fea").write_text(generate(lines, generator), encoding="utf-8")
    open_font(app, ufo)
    app.js(INSTALL)
    line = lines // 2
    for _ in range(keys):
        app.js(ARM, line, "x")
        app.xdotool("type", "x")
        wait_until(lambda: app.js("return window.__bench.current === null"), timeout=60,
                   what="the layer to show the keystroke")
    samples = app.js("return window.__bench.samples")
    redraws = [app.js(FULL_REDRAW) for _ in range(3)]
    return {"samples": samples, "full_redraw": redraws}


def describe(values: list) -> str:
    return f"median {statistics.median(values):6.1f} ms (min {min(values):6.1f}, max {max(values):6.1f})"


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--keys", type=int, default=15)
    parser.add_argument("--sizes", default="1000,5000,10000")
    opts = parser.parse_args()
    os.environ.setdefault("ZARVEL_BIN", str(ROOT / "build" / "bin" / "zarvel"))
    generator = os.environ.get("FEA_SAMPLE_TEXT", str(ROOT / "build" / "bench" / "editor" / "fea_sample_text"))
    print(f"load before: {os.getloadavg()[0]:.1f} (1-minute average, {os.cpu_count()} cores)")
    work = Path(tempfile.mkdtemp(prefix="zarvel-bench-editor-"))
    try:
        for lines in (int(s) for s in opts.sizes.split(",")):
            with App() as app:
                app.xdotool("windowfocus", "--sync", app.window_id())
                result = run_size(app, work, lines, opts.keys, generator)
            s = result["samples"]
            print(f"{lines} lines, {len(s)} keystrokes:")
            print(f"  handler (typing held up): {describe([x['handled'] - x['key'] for x in s])}")
            if all("answered" in x for x in s):
                print(f"  bridge (text out, colours back): {describe([x['answered'] - x['sent'] for x in s])}")
                print(f"  apply (answer to row shown):     {describe([x['shown'] - x['answered'] for x in s])}")
            print(f"  total (key to row shown):         {describe([x['shown'] - x['key'] for x in s])}")
            print(f"  a redraw rebuilding every row:    {describe(result['full_redraw'])}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"load after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
