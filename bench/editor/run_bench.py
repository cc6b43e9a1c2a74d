#!/usr/bin/python3
"""Keystroke to coloured text, in the real window under Xvfb (through the end-to-end harness).

For generated feature files of 1,000, 5,000 and 10,000 lines, each opened as a font's
features.fea, one real key press at a time goes into the middle of the text and the page records:

  editing: from the key press to the input event, the browser's own work on the text box;
  handler: the editor's input handler, which holds typing up while it runs;
  highlight_fea alone: the colouring call by itself, the whole text out and its lines back
           (in spans, as the editor asks, and in pairs, the command's plain answer);
  layer:   from the input event to the row showing the typed character;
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
window.addEventListener('keydown', (e) => {
  if (bench.current) bench.current.key = e.timeStamp;
}, true);
window.addEventListener('input', () => {
  if (bench.current) bench.current.input = performance.now();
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
const [line, ch] = arguments;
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

CARET = "return document.querySelector('.editor-container textarea').selectionStart"

# The colouring call alone: the whole text out, the answer back; in spans as the editor asks
# (decoded by cutting the text, as the editor does), or in pairs, the command's plain answer.
BRIDGE = """
const [form] = args;
const text = document.querySelector('.editor-container textarea').value;
const t0 = performance.now();
const answer = await window.__ZARVEL__.core.invoke('highlight_fea', { content: text },
                                                    form === 'spans' ? { answer: 'spans' } : undefined);
let lines = 0;
if (form === 'spans') {
  const { colours, spans } = answer;
  for (let at = 0, offset = 0; at < spans.length; lines++) {
    const count = spans[at++];
    const line = new Array(count);
    for (let i = 0; i < count; i++, at += 2) {
      line[i] = [colours[spans[at]], text.slice(offset, offset + spans[at + 1])];
      offset += spans[at + 1];
    }
  }
} else {
  lines = answer.length;
}
return [performance.now() - t0, lines];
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
    # A real click gives the web view the keyboard focus; the caret is then placed by script.
    app.driver.request("POST", f"/session/{app.driver.session}/element/"
                       + next(iter(app.driver.request("POST", f"/session/{app.driver.session}/element",
                                                      {"using": "css selector",
                                                       "value": ".editor-container textarea"}).values()))
                       + "/click", {})
    line = lines // 2
    for _ in range(keys):
        typed = app.js(ARM, line, "x") + 1
        for _ in range(5):  # a key press can be lost while the window takes the focus
            app.xdotool("windowfocus", "--sync", app.window_id())
            app.xdotool("type", "x")
            try:
                wait_until(lambda: app.js(CARET) == typed, timeout=10, what="the typed key")
                break
            except TimeoutError:
                continue
        wait_until(lambda: app.js("return window.__bench.current === null"), timeout=60,
                   what="the layer to show the keystroke")
    samples = app.js("return window.__bench.samples")
    spans = [app.js_async(BRIDGE, "spans")[0] for _ in range(5)]
    pairs = [app.js_async(BRIDGE, "pairs")[0] for _ in range(5)]
    redraws = [app.js(FULL_REDRAW) for _ in range(3)]
    return {"samples": samples, "spans": spans, "pairs": pairs, "full_redraw": redraws}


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
            print(f"  key to input event (the browser's own editing): {describe([x['input'] - x['key'] for x in s])}")
            print(f"  input handler (typing held up):   {describe([x['handled'] - x['input'] for x in s])}")
            print(f"  highlight_fea alone, in spans:    {describe(result['spans'])}")
            print(f"  highlight_fea alone, in pairs:    {describe(result['pairs'])}")
            print(f"  input to row shown (the layer catching up): {describe([x['shown'] - x['input'] for x in s])}")
            print(f"  total (key to row shown):         {describe([x['shown'] - x['key'] for x in s])}")
            print(f"  first key: key to input {s[0]['input'] - s[0]['key']:.0f} ms, total {s[0]['shown'] - s[0]['key']:.0f} ms")
            print(f"  a redraw rebuilding every row:    {describe(result['full_redraw'])}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"load after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
