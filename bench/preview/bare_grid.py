#!/usr/bin/python3
"""The glyph grid's first frame in a bare page: the same engine (MiniBrowser of WebKitGTK, driven by
WebKitWebDriver under Xvfb), the page's built stylesheet and the cards' markup, but none of the
program's code. It shows what 2,000 cards cost the engine itself, and what each ingredient of a card
costs, by building the grid with one ingredient changed at a time.

Each round opens every variant in a fresh page and builds its grid (one prepared card cloned per
glyph, as the page does) four times:
  cold:   the first build in the page, timed from the build's start to the second animation frame
          after the append (the first frame styled, laid out and painted)
  forced: style, then layout, forced at once after the append (getComputedStyle, offsetHeight), to
          split the frame into build, style (with the render tree), layout and the rest (paint,
          composite; with cards skipped out of view, also the engine's pass that finds them)
  warm:   two more builds as "cold"
Beside the times, the CPU time of the web process over each build (its main thread, all threads).
The outlines are those of the benchmark's generated font (bench/ufo/generate_large_ufo.py), compiled
by ufo2ft and written in the page's path text.

Usage: bench/preview/bare_grid.py [--glyphs 2000] [--rounds 5] [--variants full,no-text,...] [--pin 0,1]
(needs the page built: zarvel-wasm/dist)"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "zarvel-desktop" / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "bench" / "preview"))
from harness import WebDriver, Xvfb, free_port, wait_until  # noqa: E402
from run_bench import make_ufo  # noqa: E402

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

# The program's window and the glyph section's place in it (measured in the program at its
# default size: a 259 x 333 px scroll box, one column of cards 201 px wide).
PAGE = """<!doctype html>
<html{root_class}><head><meta charset="utf-8"><link rel="stylesheet" href="{css}">
<style>{extra}</style></head>
<body style="overflow: hidden">
<div class="flex-1 overflow-auto min-h-0 bg-gray-50 dark:bg-gray-800 p-2 border-t border-gray-200 dark:border-gray-700"
     id="section" style="width: 259px; height: 333px; box-sizing: border-box">
<h3 class="pane-title mb-2">Compiled Glyphs</h3>
<div class="glyph-viewer-container p-4" id="viewer"></div></div>
<script src="cards.js"></script></body></html>
"""

CARD_MARKUP = (
    '<div class="glyph-card border rounded p-2 hover:bg-gray-100 flex flex-col items-center">'
    '<svg viewBox="" class="w-16 h-16" style="transform: scale(1, -1);"><path d="" fill="currentColor"></path></svg>'
    '<span class="text-xs text-gray-500 mt-2"></span><span class="text-[10px] text-gray-400"></span></div>')

# Each variant: (changes to the card markup, extra CSS, what the build writes), against "full".
VARIANTS = {
    "full": {},
    # cards out of view skipped (the page's own rule), and the same grid with every card rendered
    "visibility-on": {"css": ".glyph-card { content-visibility: auto; contain-intrinsic-height: auto 103px; }"},
    "visibility-off": {"css": ".glyph-card { content-visibility: visible; }"},
    "no-text": {"names": False},
    "no-svg": {"markup": CARD_MARKUP.replace(
        '<svg viewBox="" class="w-16 h-16" style="transform: scale(1, -1);"><path d="" fill="currentColor"></path></svg>',
        '<i></i>')},
    "one-markup-text": {"from_markup": True},
    "empty-paths": {"paths": "empty"},
    "square-paths": {"paths": "square"},
    "no-fill": {"markup": CARD_MARKUP.replace(' fill="currentColor"', "")},
    "no-flip": {"markup": CARD_MARKUP.replace(' style="transform: scale(1, -1);"', "")},
    "block-grid": {"grid_class": "block"},
    "plain-card": {"markup": CARD_MARKUP.replace("glyph-card border rounded p-2 hover:bg-gray-100 flex flex-col items-center",
                                                 "glyph-card")},
    "system-font": {"css": "body { font-family: sans-serif; }"},
    "no-stylesheet": {"css_file": False},
    "dark": {"dark": True},
    # the stylesheet's rules for every element (and its ::before, ::after), then its registered properties
    "no-universal": {"edit": lambda css: re.sub(r"\*, :(?:before|after), :(?:after|before), ::backdrop \{[^}]*\}", "", css)},
    "no-pseudo": {"edit": lambda css: re.sub(r"\*, :(?:before|after), :(?:after|before), ::backdrop \{", "* {", css)},
    "no-property": {"edit": lambda css: re.sub(r"@property [^{]*\{[^}]*\}", "", css)},
}

CARDS_JS = """
const CONFIG = %s;
const GLYPHS = %s;
const SQUARE = "M 0 0 L 500 0 L 500 500 L 0 500 Z ";
let prepared;
function card_template() {
  if (!prepared) { prepared = document.createElement("template"); prepared.innerHTML = CONFIG.markup; }
  return prepared.content.firstElementChild;
}
// The whole grid as one HTML text, parsed by the engine at once (names escaped).
function build_from_markup() {
  const escape = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const grid = document.createElement("div");
  grid.className = CONFIG.grid_class;
  grid.innerHTML = GLYPHS.glyphs.map(([path, name], i) => CONFIG.markup
    .replace('viewBox=""', `viewBox="${GLYPHS.view_box}"`).replace('d=""', `d="${path}"`)
    .replace("></span><span", `>${escape(name)}</span><span`).replace("></span></div>", `>#${i}</span></div>`)).join("");
  return grid;
}
function build() {
  if (CONFIG.from_markup) return build_from_markup();
  const card = card_template();
  const svg0 = card.querySelector("svg");
  if (svg0) svg0.setAttribute("viewBox", GLYPHS.view_box);
  const grid = document.createElement("div");
  grid.className = CONFIG.grid_class;
  for (const [i, [path, name]] of GLYPHS.glyphs.entries()) {
    const copy = card.cloneNode(true);
    const p = copy.querySelector("path");
    if (p) p.setAttribute("d", CONFIG.paths === "empty" ? "" : CONFIG.paths === "square" ? SQUARE : path);
    const spans = copy.querySelectorAll("span");
    if (CONFIG.names) { spans[0].textContent = name; spans[1].textContent = "#" + i; }
    grid.appendChild(copy);
  }
  return grid;
}
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
// Cards inside the scroll box's view that the engine renders (not skipped as off-screen).
function rendered_in_view() {
  const box = document.getElementById("section").getBoundingClientRect();
  let count = 0, total = 0;
  for (const card of document.querySelectorAll(".glyph-card")) {
    const r = card.getBoundingClientRect();
    if (r.bottom <= box.top || r.top >= box.bottom) continue;
    total++;
    if (card.firstElementChild.checkVisibility({ contentVisibilityAuto: true })) count++;
  }
  return [count, total];
}
window.clear = async () => {
  document.getElementById("viewer").replaceChildren();
  await frame(); await frame();
};
window.measure = async (forced) => {
  const viewer = document.getElementById("viewer");
  const t0 = performance.now();
  const grid = build();
  viewer.appendChild(grid);
  const appended = performance.now();
  let style = 0, layout = 0;
  if (forced) {
    void getComputedStyle(grid.lastElementChild).color;
    const styled = performance.now();
    void grid.offsetHeight;
    style = styled - appended;
    layout = performance.now() - styled;
  }
  await frame();
  const shown = await frame();
  const [in_view, total] = rendered_in_view();
  return { build: appended - t0, style, layout, frame: shown - t0, in_view, total,
           content_visibility: getComputedStyle(grid.firstElementChild).contentVisibility };
};
"""


def path_text(glyph_set, name):
    """The glyph's outline in the page's path text (TrueType: whole numbers, M/L/Q/Z)."""
    from fontTools.pens.basePen import BasePen

    def num(v):
        return str(int(v)) if float(v).is_integer() else repr(float(v))

    class Pen(BasePen):
        def __init__(self):
            super().__init__(glyph_set)
            self.parts = []

        def _moveTo(self, p):
            self.parts.append(f"M {num(p[0])} {num(p[1])} ")

        def _lineTo(self, p):
            self.parts.append(f"L {num(p[0])} {num(p[1])} ")

        def _qCurveToOne(self, p1, p2):
            self.parts.append(f"Q {num(p1[0])} {num(p1[1])} {num(p2[0])} {num(p2[1])} ")

        def _curveToOne(self, p1, p2, p3):
            self.parts.append("C " + " ".join(num(v) for p in (p1, p2, p3) for v in p) + " ")

        def _closePath(self):
            self.parts.append("Z ")

    pen = Pen()
    glyph_set[name].draw(pen)
    return "".join(pen.parts)


def glyph_data(count, folder):
    import ufo2ft
    import ufoLib2
    ufo = ufoLib2.Font.open(make_ufo(count, folder))
    ufo.features.text = ""  # only the outlines matter here
    ufo.kerning.clear()
    font = ufo2ft.compileTTF(ufo)
    head = font["head"]
    glyph_set = font.getGlyphSet()
    wrap = lambda v: (v + 0x8000) % 0x10000 - 0x8000  # noqa: E731
    view_box = f"{head.xMin} {head.yMin} {wrap(head.xMax - head.xMin)} {wrap(head.yMax - head.yMin)}"
    return {"view_box": view_box, "glyphs": [[path_text(glyph_set, n), n] for n in font.getGlyphOrder()]}


def page_css():
    found = sorted((ROOT / "zarvel-wasm" / "dist").glob("*.css"))
    if not found:
        sys.exit("build the page first (zarvel-wasm/dist has no stylesheet)")
    return found[0]


def write_variant(folder, name, glyphs):
    variant = VARIANTS[name]
    config = {"markup": variant.get("markup", CARD_MARKUP), "names": variant.get("names", True),
              "paths": variant.get("paths", "font"), "from_markup": variant.get("from_markup", False),
              "grid_class": variant.get("grid_class", "grid grid-cols-[repeat(auto-fill,minmax(100px,1fr))] gap-4")}
    page = Path(folder) / name
    page.mkdir()
    (page / "cards.js").write_text(CARDS_JS % (json.dumps(config), glyphs))
    css = page_css().as_uri() if variant.get("css_file", True) else ""
    if "edit" in variant:
        edited = variant["edit"](page_css().read_text())
        assert edited != page_css().read_text(), name
        (page / "page.css").write_text(edited)
        css = "page.css"
    root_class = ' class="dark"' if variant.get("dark") else ""
    (page / "index.html").write_text(PAGE.format(css=css, extra=variant.get("css", ""), root_class=root_class))
    return (page / "index.html").as_uri()


class Browser:
    """MiniBrowser in its own Xvfb display, with a WebDriver session."""

    def __init__(self, pin=None):
        self.pin = pin
        self.web_pid = None

    def __enter__(self):
        self.xvfb = Xvfb()
        port = free_port()
        env = dict(os.environ, DISPLAY=self.xvfb.display)
        pinned = ["taskset", "-c", self.pin] if self.pin else []
        self.driver_proc = subprocess.Popen([*pinned, "WebKitWebDriver", f"--port={port}"], env=env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.driver = WebDriver(port)
        wait_until(lambda: self._ready(), timeout=30, what="WebKitWebDriver")
        options = {"binary": MINIBROWSER, "args": ["--automation"]}
        value = self.driver.request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": options}}})
        self.driver.session = value["sessionId"]
        self.driver.request("POST", f"/session/{self.driver.session}/window/rect", {"width": 1200, "height": 800})
        return self

    def _ready(self):
        try:
            self.driver.request("GET", "/status", timeout=2)
            return True
        except Exception:
            return False

    def open(self, url):
        self.web_pid = None  # a new page may get a new web process
        self.driver.request("POST", f"/session/{self.driver.session}/url", {"url": url})
        wait_until(lambda: self.driver.execute("return typeof window.measure === 'function';"), timeout=30,
                   what="the page")

    def measure(self, forced=False):
        """Times of one build, with the web process's CPU time over it (main thread and all threads)."""
        self.driver.execute_async("window.clear().then(arguments[0]);")
        before = self.cpu()
        result = self.driver.execute_async("window.measure(arguments[0]).then(arguments[1]);", forced)
        after = self.cpu()
        result["cpu_main"], result["cpu_all"] = (a - b for a, b in zip(after, before))
        return result

    def web_process(self):
        """The pid of the WebKitWebProcess under our WebKitWebDriver (driver -> MiniBrowser -> web process)."""
        def children(pid):
            try:
                return [int(c) for t in os.listdir(f"/proc/{pid}/task")
                        for c in Path(f"/proc/{pid}/task/{t}/children").read_text().split()]
            except OSError:
                return []
        pending = children(self.driver_proc.pid)
        while pending:
            pid = pending.pop()
            if Path(f"/proc/{pid}/comm").read_text().strip().startswith("WebKitWebProces"):
                return pid
            pending += children(pid)
        raise RuntimeError("no web process")

    def cpu(self):
        """CPU time in ms of the web process's main thread and of all its threads."""
        pid = self.web_pid = self.web_pid or self.web_process()
        total = 0
        main = 0
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                run = int(Path(f"/proc/{pid}/task/{tid}/schedstat").read_text().split()[0]) / 1e6
            except OSError:
                continue
            total += run
            if int(tid) == pid:
                main = run
        return main, total

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", str(path)], env=dict(os.environ, DISPLAY=self.xvfb.display),
                       capture_output=True, check=True)

    def __exit__(self, *exc):
        self.driver.end_session()
        self.driver_proc.terminate()
        self.driver_proc.wait(10)
        self.xvfb.stop()


def summary(name, rounds):
    median = lambda key, runs: statistics.median(r[key] for r in runs)  # noqa: E731
    cold = [r["cold"] for r in rounds]
    warm = [w for r in rounds for w in r["warm"]]
    forced = [r["forced"] for r in rounds]
    last = rounds[-1]["cold"]
    return (f"{name:14} frame: cold median {median('frame', cold):6.1f} ms (first {cold[0]['frame']:6.1f}), "
            f"warm median {median('frame', warm):6.1f} | build {median('build', cold):5.1f}, "
            f"style {median('style', forced):5.1f}, layout {median('layout', forced):5.1f}, "
            f"rest {statistics.median(f['frame'] - f['build'] - f['style'] - f['layout'] for f in forced):5.1f} | "
            f"CPU main {median('cpu_main', cold):5.1f} / {median('cpu_main', warm):5.1f} warm, "
            f"all {median('cpu_all', cold):5.1f} / {median('cpu_all', warm):5.1f} | "
            f"in view rendered {last['in_view']}/{last['total']}, content-visibility {last['content_visibility']}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--glyphs", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--variants", default=",".join(VARIANTS))
    parser.add_argument("--pin", help="CPU list for the browser's processes (taskset -c)")
    parser.add_argument("--screenshots", help="folder for a screenshot of each variant's grid")
    opts = parser.parse_args()
    names = opts.variants.split(",")
    with tempfile.TemporaryDirectory(prefix="zarvel-bare-grid-") as folder:
        glyphs = json.dumps(glyph_data(opts.glyphs, folder))
        pages = {name: write_variant(folder, name, glyphs) for name in names}
        results = {name: [] for name in names}
        loads = []
        with Browser(opts.pin) as browser:
            # rounds over all variants, so that a change in the machine's load touches them alike
            for _ in range(opts.rounds):
                for name in names:
                    browser.open(pages[name])
                    cold = browser.measure()
                    forced = browser.measure(forced=True)
                    warm = [browser.measure() for _ in range(2)]
                    results[name].append({"cold": cold, "forced": forced, "warm": warm})
                    loads.append(os.getloadavg()[0])
                    if opts.screenshots:
                        browser.screenshot(Path(opts.screenshots) / f"bare-{name}.png")
        print(f"{opts.glyphs} cards, {opts.rounds} rounds, pinned to {opts.pin or 'no CPUs'}, "
              f"load {min(loads):.1f}-{max(loads):.1f}; times in ms from the build's start")
        for name in names:
            print(summary(name, results[name]))


if __name__ == "__main__":
    main()
