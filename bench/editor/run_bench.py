#!/usr/bin/python3
"""Keystroke to coloured text, in the real window under Xvfb (through the end-to-end harness).

For generated feature files of 1,000, 5,000 and 10,000 lines, each opened as a font's
features.fea, one real key press at a time goes into the middle of the text and the page records:

  editing: from the key press to the input event, the browser's own work on the text box;
  handler: the editor's input handler, which holds typing up while it runs;
  text box painted: the second animation frame after the input event, when the frame showing
           the typed character in the text box has been laid out and painted;
  highlight_fea alone: the colouring call by itself, the whole text out and its lines back
           (in spans, as the editor asks, and in pairs, the command's plain answer);
  answer: when the colouring answer's reply and body reached the page;
  layer:   from the input event to the row showing the typed character, in the page and painted;
  catch-up: row painted minus text box painted;
  total:   from the key press to that row showing it (the goal: 50 ms median at 5,000 lines).

It also times a redraw that rebuilds every row, what the layer would cost without row reuse, and
last, the engine's floor: the same text in a bare text box with the editor's styles on an
otherwise empty page (optionally with extra declarations, --bare-style), key to painted.

Usage: bench/editor/run_bench.py [--keys N] [--sizes 1000,5000,10000] [--bare-style CSS ...]
                                 [--editor-style CSS] [--opening-style CSS] [--backspace]
(ZARVEL_BIN: the executable, default build/bin/zarvel; FEA_SAMPLE_TEXT: the generator, default
build/bench/editor/fea_sample_text)"""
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

SAMPLE_UFO = ROOT / "examples" / "Sample.ufo"

INSTALL = """
const layer = document.querySelector('.editor-container [aria-hidden]');
const bench = window.__bench = { samples: [], current: null };
// The frame after a change: the first animation frame runs before that frame's layout and
// paint, the second one after them.
const after_paint = (then) => requestAnimationFrame(() => requestAnimationFrame(() => then(performance.now())));
window.addEventListener('keydown', (e) => {
  if (bench.current) bench.current.key = e.timeStamp;
}, true);
window.addEventListener('input', () => {
  const s = bench.current;
  if (!s) return;
  s.input = performance.now();
  after_paint((t) => { s.box_painted = t; s.box_painted_wall = performance.timeOrigin + t; });
}, true);
window.addEventListener('input', () => {
  if (bench.current) bench.current.handled = performance.now();
});
// The colouring answer's arrival. The bridge is frozen, but it looks up the message handler's
// postMessage and the body readers of parked answers and attachments at each call.
const note = (field) => (value) => {
  const s = bench.current;
  if (s && s.input !== undefined && s.shown === undefined) s[field] = performance.now();
  return value;
};
const channel = window.webkit.messageHandlers.zarvel;
const post = channel.postMessage;
channel.postMessage = function (...args) { return post.apply(this, args).then(note('replied')); };
for (const reader of ['json', 'arrayBuffer']) {
  const read = Response.prototype[reader];
  Response.prototype[reader] = function () { return read.call(this).then(note('answered')); };
}
new MutationObserver(() => {
  const s = bench.current;
  if (!s || s.shown !== undefined) return;
  const row = layer.children[s.line];
  if (row && row.textContent === s.expected) {
    s.shown = performance.now();
    after_paint((t) => {
      s.layer_painted = t;
      bench.samples.push(s);
      bench.current = null;
    });
  }
}).observe(layer, { childList: true, subtree: true, characterData: true });
return true;
"""

# The engine's floor: the same text in a bare text box with the editor's styles, nothing else on
# the page (the document is replaced, so this runs last).
BARE_PAGE = """
const box = document.querySelector('.editor-container textarea, #bare');
const [extra_style] = arguments;
const text = box.value;
const classes = box.className;
const base_style = box.dataset.baseStyle ?? box.getAttribute('style');
// The same size as the editor's text box, so the same amount of text is laid out and painted.
const size = box.dataset.size ?? `width:${box.parentElement.clientWidth}px; height:${box.parentElement.clientHeight}px`;
const style = base_style + (extra_style || '');
const sheets = Array.from(document.querySelectorAll('style, link[rel=stylesheet]')).map((e) => e.outerHTML).join('');
document.open();
document.write('<!doctype html><html><head>' + sheets + '</head><body style="margin:0">' +
  '<div style="position:relative; ' + size + '"><textarea id="bare" spellcheck="false"></textarea></div></body></html>');
document.close();
const bare = document.getElementById('bare');
bare.className = classes;
bare.setAttribute('style', style);
bare.dataset.baseStyle = base_style;
bare.dataset.size = size;
bare.value = text;
const bench = window.__bench = { samples: [], current: null };
const after_paint = (then) => requestAnimationFrame(() => requestAnimationFrame(() => then(performance.now())));
window.addEventListener('keydown', (e) => { if (bench.current) bench.current.key = e.timeStamp; }, true);
window.addEventListener('input', () => {
  const s = bench.current;
  if (!s) return;
  s.input = performance.now();
  after_paint((t) => { s.box_painted = t; bench.samples.push(s); bench.current = null; });
}, true);
return text.length;
"""

# Puts the caret at the end of line `line` and arms one sample for the next typed character
# (none: a backspace).
ARM = """
const [line, ch, selector] = arguments;
const box = document.querySelector(selector);
const lines = box.value.split('\\n');
let at = 0;
for (let i = 0; i < line; i++) at += lines[i].length + 1;
at += lines[line].length;
box.focus();
box.setSelectionRange(at, at);
window.__bench.current = { line, kind: ch ? 'type' : 'backspace',
                           expected: (ch ? lines[line] + ch : lines[line].slice(0, -1)) + '\\n' };
return at;
"""

# Installed before a font is opened: every animation frame's time (a gap between two frames is
# the main thread blocked), the "font-loaded" event's arrival, and when the loaded text was shown
# in the text box and every row of it in the colour layer.
LOAD_PROBE = """
const [expected_length, expected_rows] = arguments;
const probe = window.__load = { frames: [], event: null, listened: null, shown: null, shown_painted: null,
                                rows: null, rows_painted: null };
const layer_rows = document.querySelector('.editor-container [aria-hidden]').children;
probe.rows_at = [];
const frame = (t) => {
  probe.frames.push(performance.now());
  probe.rows_at.push(layer_rows.length);
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
const after_paint = (then) => requestAnimationFrame(() => requestAnimationFrame(() => then(performance.now())));
await window.__ZARVEL__.event.listen('font-loaded', () => {
  // Opening from the menu delivers the event twice: the first delivery counts.
  if (probe.listened !== null) return;
  // The page's own listener may have run first: the event came in after the last frame before.
  probe.listened = performance.now();
  probe.event = probe.frames.length ? probe.frames[probe.frames.length - 1] : probe.listened;
});
const box = document.querySelector('.editor-container textarea');
const layer = document.querySelector('.editor-container [aria-hidden]');
const check = () => {
  const now = performance.now();
  if (probe.shown === null && box.value.length === expected_length) {
    probe.shown = now;
    after_paint((t) => { probe.shown_painted = t; });
  }
  if (probe.rows === null && layer.children.length === expected_rows) {
    probe.rows = now;
    after_paint((t) => { probe.rows_painted = t; });
  }
  if (probe.rows === null || probe.shown === null) setTimeout(check, 5);
};
check();
"""

# The longest gap between two frames from `start` on (ms), and the frames seen.
FRAME_GAPS = """
const [start, end] = arguments;
const f = window.__load.frames.filter((t) => t >= start - 1000 && t <= end);
let worst = 0;
for (let i = 1; i < f.length; i++) if (f[i] >= start) worst = Math.max(worst, f[i] - f[i - 1]);
return worst;
"""

# A toolbar check clicked: from the click to the status line's new text painted.
CHECK_PROBE = """
const [title] = arguments;
const status = document.querySelector('.status-text');
const button = document.querySelector(`.editor-container button[title="${title}"]`);
const s = window.__check = { title, click: null, changed: null, painted: null };
status.textContent = 'Status: measuring';
button.addEventListener('click', () => { s.click = performance.now(); }, { capture: true, once: true });
const seen = new MutationObserver(() => {
  if (s.click === null || s.changed !== null) return;
  s.changed = performance.now();
  seen.disconnect();
  requestAnimationFrame(() => requestAnimationFrame(() => { s.painted = performance.now(); }));
});
seen.observe(status, { childList: true, subtree: true, characterData: true });
"""

EDITOR_BOX = ".editor-container textarea"
CARET = "return document.querySelector(arguments[0]).selectionStart"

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


# Answers once ten frames in a row came within 40 ms of each other.
SETTLED = """
let quick = 0, last = performance.now();
while (quick < 10) {
  const now = await new Promise((r) => requestAnimationFrame(() => r(performance.now())));
  quick = now - last < 40 ? quick + 1 : 0;
  last = now;
}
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


def type_keys(app: App, selector: str, line: int, keys: int, backspace: bool = False, row: bool = True) -> list:
    """Types `keys` real keys at the end of `line`, one at a time, each measured to the end; with
    `backspace`, each typed key is then taken back with a backspace, measured as well. Each sample
    also gets `sent_wall`, the wall clock when the key was sent, as a user presses it. Without
    `row`, only until the text box shows the key."""
    sent = []
    for key in ["x", None] * keys if backspace else ["x"] * keys:
        typed = app.js(ARM, line, key, selector) + (1 if key else -1)
        for _ in range(5):  # a key press can be lost while the window takes the focus
            app.xdotool("windowfocus", "--sync", app.window_id())
            at = time.time()
            if key:
                app.xdotool("type", key)
            else:
                app.xdotool("key", "BackSpace")
            try:
                wait_until(lambda: app.js(CARET, selector) == typed, timeout=30, what="the typed key")
                break
            except TimeoutError:
                continue
        sent.append(at)
        if not row:
            # The row may already be shown too, and the sample filed.
            latest = "const b = window.__bench; return b.current ?? b.samples[b.samples.length - 1];"
            wait_until(lambda: app.js(latest).get("box_painted") is not None, timeout=120,
                       what="the key in the text box")
            return [dict(app.js(latest), sent_wall=at)]
        wait_until(lambda: app.js("return window.__bench.current === null"), timeout=120,
                   what="the keystroke to be shown")
    samples = app.js("return window.__bench.samples")
    for sample, at in zip(samples, sent):
        sample["sent_wall"] = at
    return samples


def web_process_memory(app: App) -> dict:
    """Resident and peak resident memory (MB) of the window's web process."""
    children = subprocess.run(["pgrep", "-P", str(app.proc.pid)], capture_output=True, text=True).stdout.split()
    for pid in children:
        try:
            status = Path(f"/proc/{pid}/status").read_text()
        except OSError:
            continue
        if "WebKitWebProcess" not in Path(f"/proc/{pid}/cmdline").read_text(errors="replace"):
            continue
        fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        return {k: int(fields[k].split()[0]) / 1024 for k in ("VmRSS", "VmHWM")}
    return {}


def open_measured(app: App, ufo: Path, text: str) -> dict:
    """Opens the font with the frame probe running; answers the load's timings (ms from the
    "font-loaded" event) and the first key typed as soon as the text is in the box."""
    rows = text.count("\n")
    wait_until(lambda: app.js("return !!document.querySelector('.editor-container [aria-hidden]')"), what="the editor")
    app.js_async(LOAD_PROBE, len(text), rows)
    app.listen("font-loaded")
    app.key("ctrl+o")
    app.answer_file_dialog(str(ufo))
    app.wait_for_event("font-loaded", timeout=600)
    wait_until(lambda: app.js("return window.__load.shown_painted !== null"), timeout=600, what="the loaded text")
    # The first key, at once: into the middle of the text while the colour layer is still built.
    app.js(INSTALL)
    click(app, EDITOR_BOX)
    first = type_keys(app, EDITOR_BOX, rows // 2, 1, row=False)[0]
    wait_until(lambda: app.js("return window.__load.rows_painted !== null"), timeout=900, what="every row")
    load = app.js("return {...window.__load, frames: window.__load.frames.slice(-20000), rows_at: window.__load.rows_at.slice(-20000)}")
    event = load["event"]
    building = [(t, n) for t, n in zip(load["frames"], load["rows_at"]) if event <= t <= load["rows"] + 1]
    steps = [(b[0] - a[0], b[1] - a[1]) for a, b in zip(building, building[1:]) if b[1] != a[1]]
    worst = app.js(FRAME_GAPS, event, load["rows_painted"] + 500)
    pairs = list(zip(load["frames"], load["rows_at"]))
    gaps = sorted(((b[0] - a[0], a[0] - event, a[1], b[1]) for a, b in zip(pairs, pairs[1:])
                   if event <= b[0] <= load["rows_painted"] + 500), reverse=True)[:4]
    return {"listened": load["listened"] - event, "shown": load["shown_painted"] - event,
            "rows": load["rows_painted"] - event, "worst_frame": worst, "first_key": first,
            "longest_frames": gaps, "first_key_at": first["key"] - event,
            "slices": [n for _, n in steps], "slice_frames": [t for t, _ in steps],
            "layer_rows": app.js("return document.querySelector('.editor-container [aria-hidden]').children.length")}


def run_check(app: App, title: str) -> dict:
    app.js(CHECK_PROBE, title)
    click(app, f'.editor-container button[title="{title}"]')
    wait_until(lambda: app.js("return window.__check.painted !== null"), timeout=600, what=f"{title}'s status")
    c = app.js("return window.__check")
    return {"changed": c["changed"] - c["click"], "painted": c["painted"] - c["click"],
            "worst_frame": app.js(FRAME_GAPS, c["click"], c["painted"])}


def click(app: App, selector: str) -> None:
    """A real click gives the web view the keyboard focus; the caret is then placed by script."""
    session = f"/session/{app.driver.session}"
    element = app.driver.request("POST", f"{session}/element", {"using": "css selector", "value": selector})
    app.driver.request("POST", f"{session}/element/{next(iter(element.values()))}/click", {})


def run_size(app: App, work: Path, lines: int, keys: int, generator: str, bare_styles: list,
             editor_style: str, backspace: bool, details: bool, opening_style: str = "") -> dict:
    ufo = work / f"Lines{lines}.ufo"
    shutil.copytree(SAMPLE_UFO, ufo)
    text = generate(lines, generator)
    (ufo / "features.fea").write_text(text, encoding="utf-8")
    if opening_style:
        app.js("const sheet = document.createElement('style'); sheet.textContent = arguments[0];"
               "document.head.appendChild(sheet);", opening_style)
    load = open_measured(app, ufo, text)
    app.js_async(SETTLED)
    checks = [run_check(app, title) for _ in range(3) for title in ("Run Parser", "Validate")]
    if editor_style:
        app.js("const sheet = document.createElement('style'); sheet.textContent = arguments[0];"
               "document.head.appendChild(sheet);",
               f".editor-container textarea, .editor-container [aria-hidden] {{ {editor_style} }}")
    app.js(INSTALL)
    click(app, EDITOR_BOX)
    line = lines // 2
    samples = type_keys(app, EDITOR_BOX, line, keys, backspace)
    memory = web_process_memory(app)
    result = {"load": load, "checks": checks, "samples": samples, "memory": memory, "bare": []}
    if not details:
        return result
    result["spans"] = [app.js_async(BRIDGE, "spans")[0] for _ in range(5)]
    result["pairs"] = [app.js_async(BRIDGE, "pairs")[0] for _ in range(5)]
    result["full_redraw"] = [app.js(FULL_REDRAW) for _ in range(3)]
    # The first keys after the editor's page is replaced run while it is still being torn down:
    # a few unmeasured ones first, and each run starts once frames come quickly again.
    app.js(BARE_PAGE, "")
    click(app, "#bare")
    type_keys(app, "#bare", line, 3)
    for extra in bare_styles:
        app.js(BARE_PAGE, extra)
        click(app, "#bare")
        app.js_async(SETTLED)
        result["bare"].append((extra, type_keys(app, "#bare", line, keys)))
    return result


def describe(values: list) -> str:
    return f"median {statistics.median(values):6.1f} ms (min {min(values):6.1f}, max {max(values):6.1f})"


def worst(values: list) -> str:
    return f"median {statistics.median(values):6.0f} ms, worst {max(values):6.0f} ms"


def report(lines: int, result: dict) -> None:
    load = result["load"]
    first = load["first_key"]
    print(f"{lines} lines, opening (from the font-loaded event):")
    print(f"  the page's own listener done:     {load['listened']:6.0f} ms")
    print(f"  text shown (painted):             {load['shown']:6.0f} ms")
    print(f"  every row in the colour layer:    {load['rows']:6.0f} ms ({load['layer_rows']} rows)")
    print(f"  longest frame until then:         {load['worst_frame']:6.0f} ms")
    print("  longest frames (ms, began at ms after the event, rows before and after): " +
          "; ".join(f"{g:.0f} at {t:.0f} ({a}->{b})" for g, t, a, b in load["longest_frames"]) +
          f"; the first key at {load['first_key_at']:.0f} ms")
    if load["slices"]:
        print(f"  rows added per frame:             median {statistics.median(load['slices']):.0f}, "
              f"{len(load['slices'])} frames of median {statistics.median(load['slice_frames']):.0f} ms")
    print(f"  first key, sent to text box painted: {(first['box_painted_wall'] - first['sent_wall'] * 1000):6.0f} ms"
          f" (key event to painted {first['box_painted'] - first['key']:.0f} ms)")
    for title in ("Run Parser", "Validate"):
        runs = [c for i, c in enumerate(result["checks"]) if ("Run Parser", "Validate")[i % 2] == title]
        print(f"  {title}: click to status painted {worst([c['painted'] for c in runs])};"
              f" longest frame {max(c['worst_frame'] for c in runs):.0f} ms")
    s = [x for x in result["samples"] if x["kind"] == "type"]
    removed = [x for x in result["samples"] if x["kind"] == "backspace"]
    print(f"  {len(s)} keys typed in the middle of the text:")
    print(f"  key sent to text box painted:     {worst([x['box_painted_wall'] - x['sent_wall'] * 1000 for x in s])}")
    print(f"  key event to input event:         {describe([x['input'] - x['key'] for x in s])}")
    print(f"  input handler (typing held up):   {describe([x['handled'] - x['input'] for x in s])}")
    print(f"  key event to text box painted:    {describe([x['box_painted'] - x['key'] for x in s])}")
    arrived = [x for x in s if 'answered' in x or 'replied' in x]
    for x in arrived:
        x.setdefault('answered', x['replied'])
    if arrived:
        print(f"  input to answer read:             {describe([x['answered'] - x['input'] for x in arrived])}")
        print(f"  answer read to row in the page:   {describe([x['shown'] - x['answered'] for x in arrived])}")
    print(f"  catch-up (row painted - text box painted): {describe([x['layer_painted'] - x['box_painted'] for x in s])}")
    print(f"  total (key event to row painted): {describe([x['layer_painted'] - x['key'] for x in s])}")
    if removed:
        print(f"  backspace, key to text box painted: {describe([x['box_painted'] - x['key'] for x in removed])}")
        print(f"  backspace, catch-up:              {describe([x['layer_painted'] - x['box_painted'] for x in removed])}")
    memory = result["memory"]
    if memory:
        print(f"  web process: {memory['VmRSS']:.0f} MB resident, peak {memory['VmHWM']:.0f} MB")
    if "spans" in result:
        print(f"  highlight_fea alone, in spans:    {describe(result['spans'])}")
        print(f"  highlight_fea alone, in pairs:    {describe(result['pairs'])}")
        print(f"  a redraw rebuilding every row:    {describe(result['full_redraw'])}")
    for extra, b in result["bare"]:
        print(f"  bare text box{' with ' + extra.strip() if extra.strip() else ''}, {len(b)} keystrokes:")
        print(f"    key to input event:             {describe([x['input'] - x['key'] for x in b])}")
        print(f"    key to text box painted:        {describe([x['box_painted'] - x['key'] for x in b])}")
    sys.stdout.flush()


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--keys", type=int, default=10)
    parser.add_argument("--sizes", default="5000,20000,100000")
    parser.add_argument("--bare-style", action="append", default=None,
                        help="extra declarations for the bare text box (repeatable; default: none)")
    parser.add_argument("--backspace", action="store_true",
                        help="take each typed key back with a backspace, which removes its token's span")
    parser.add_argument("--editor-style", default="",
                        help="declarations added by a stylesheet rule to the editor's text box and colour layer")
    parser.add_argument("--opening-style", default="",
                        help="a stylesheet added before the font is opened (rules of your own)")
    parser.add_argument("--details", action="store_true",
                        help="also time the colouring call alone, a whole redraw and the bare text box")
    opts = parser.parse_args()
    os.environ.setdefault("ZARVEL_BIN", str(ROOT / "build" / "bin" / "zarvel"))
    generator = os.environ.get("FEA_SAMPLE_TEXT", str(ROOT / "build" / "bench" / "editor" / "fea_sample_text"))
    print(f"load before: {os.getloadavg()[0]:.1f} (1-minute average, {os.cpu_count()} cores)")
    work = Path(tempfile.mkdtemp(prefix="zarvel-bench-editor-"))
    try:
        for lines in (int(s) for s in opts.sizes.split(",")):
            with App() as app:
                app.xdotool("windowfocus", "--sync", app.window_id())
                result = run_size(app, work, lines, opts.keys, generator, opts.bare_style or [""], opts.editor_style,
                                  opts.backspace, opts.details, opts.opening_style)
            report(lines, result)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"load after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
