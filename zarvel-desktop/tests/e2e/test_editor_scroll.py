"""The editor's gutter and colour layer stay level with the text box at every scroll position:
scrolled to the end of files of 50, 5,000 and 20,000 lines (one line wider than the window, so
the text box also has a horizontal scroll bar), the last line's number, its coloured row and the
line in the text box sit at the same height."""
import os
import shutil
import tempfile
import unittest

from harness import App, wait_until
from test_editor import SAMPLE_UFO, open_ufo, press
from test_page_shell import click, wait_mounted

# Where the last numbered line is drawn in each of the three: the vertical centre of its number
# in the gutter, of its coloured row, and of its line in the text box (from the box's padding,
# line height and scroll offset), with each element's scroll offset.
LEVELS = """
const box = document.querySelector('.editor-container textarea');
const layer = document.querySelector('.editor-container [aria-hidden]');
const pre = document.querySelector('.editor-container pre');
const numbers = pre.firstChild;
const style = getComputedStyle(box);
const line_height = parseFloat(style.lineHeight);
// The last line, or the first one wholly in view.
const last = numbers.data.split('\\n').length;
const count = arguments[0] === 'end' ? last : Math.ceil(box.scrollTop / line_height) + 1;
const from = count === 1 ? 0 : numbers.data.split('\\n', count - 1).join('\\n').length + 1;
const range = document.createRange();
range.setStart(numbers, from);
range.setEnd(numbers, from + String(count).length);
// A range from a line's start also holds an empty box at the end of the line before.
const number = Array.from(range.getClientRects()).reduce((a, b) => (b.width > a.width ? b : a));
const row = layer.children[count - 1].getBoundingClientRect();
const top = box.getBoundingClientRect().top + parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
const box_line = top + (count - 1) * line_height - box.scrollTop;
return {
  count,
  row_text: layer.children[count - 1].textContent.replace(/\\n$/, ''),
  box_text: box.value.split('\\n')[count - 1],
  number: number.top + number.height / 2,
  row: row.top + row.height / 2,
  box: box_line + line_height / 2,
  scroll: [box.scrollTop, pre.parentElement.scrollTop, layer.scrollTop],
  at_end: box.scrollTop >= box.scrollHeight - box.clientHeight - 1,
  scroll_bar: box.offsetHeight - box.clientHeight,
};
"""

LAYER_DONE = ("const l = document.querySelector('.editor-container [aria-hidden]');"
              "return l.children.length >= arguments[0] && l.children[arguments[0] - 1].textContent.replace(/\\n$/, '') === arguments[1];")

SETTLED = """
const done = arguments[arguments.length - 1];
let frames = 0;
const next = () => (++frames < 3 ? requestAnimationFrame(next) : done(true));
requestAnimationFrame(next);
"""


def wheel_to_end(app):
    """Real wheel turns over the text box until it is scrolled as far as it goes."""
    width, height = app.window_geometry()
    box = app.js("const r = document.querySelector('.editor-container textarea').getBoundingClientRect();"
                 "return [r.left + r.width / 2, r.top + r.height / 2, window.innerHeight];")
    # The web view fills the window below its menu bar.
    app.xdotool("mousemove", "--window", app.window_id(), str(int(box[0])), str(int(height - box[2] + box[1])))
    for _ in range(20):
        if app.js(LEVELS, "end")["at_end"]:
            return
        app.xdotool("click", "--repeat", "3", "5")
        app.driver.execute_async(SETTLED)
    raise AssertionError("the wheel did not scroll the text box to its end")


def feature_text(lines):
    """Kerning as feature code, `lines` lines ending in a line feed, one of them 600 characters wide."""
    out = ["languagesystem DFLT dflt;", "@WIDE = [" + " ".join(f"g{i:04d}" for i in range(118)) + "];",
           "feature kern {"]
    n = 0
    while len(out) < lines - 1:
        out.append(f"    pos A{n % 26} V{n % 7} -{20 + n % 80};")
        n += 1
    out.append("} kern;")
    return "\n".join(out[:lines]) + "\n"


class EditorScroll(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-editor-scroll-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def assert_level(self, app, line, where):
        app.driver.execute_async(SETTLED)
        seen = app.js(LEVELS, line)
        if line == "end":
            self.assertEqual(seen["count"], app.js("return document.querySelector('.editor-container pre')"
                                                   ".textContent.split('\\n').length"), where)
        self.assertEqual(seen["row_text"], seen["box_text"], where)
        self.assertEqual(len(set(seen["scroll"])), 1, f"{where}: scroll offsets {seen['scroll']}")
        for name in ("number", "row"):
            self.assertAlmostEqual(seen[name], seen["box"], delta=1.5,
                                   msg=f"{where}: the {name} sits at {seen[name]}, the text box's line at {seen['box']}")
        return seen

    def test_scrolled_to_the_end_the_gutter_rows_and_text_are_level(self):
        for lines in (50, 5000, 20000):
            with self.subTest(lines=lines), App() as app:  # a window each: no question about the last font
                wait_mounted(app)
                ufo = os.path.join(self.work, f"Lines{lines}.ufo")
                shutil.copytree(SAMPLE_UFO, ufo)
                text = feature_text(lines)
                with open(os.path.join(ufo, "features.fea"), "w", encoding="utf-8") as f:
                    f.write(text)
                open_ufo(app, ufo)
                last = text.split("\n")[lines - 1]
                wait_until(lambda: app.js(LAYER_DONE, lines, last), timeout=600, what="every coloured row")
                click(app, ".editor-container textarea")
                press(app, "ctrl+End")
                wheel_to_end(app)
                seen = self.assert_level(app, "end", f"{lines} lines, at the end")
                self.assertEqual(seen["count"], lines)
                self.assertGreater(seen["scroll_bar"], 0, "the wide line gives the text box a horizontal scroll bar")
                app.screenshot(f"editor-scroll-end-{lines}.png")
                # Part way up, off the line grid.
                app.js("const b = document.querySelector('.editor-container textarea');"
                       "b.scrollTop = b.scrollHeight - b.clientHeight - 37;")
                self.assert_level(app, "top", f"{lines} lines, just above the end")
                # Jumps, as when the scroll bar's thumb is dragged: the rows there are drawn and level.
                for share in (0.5, 0.13, 0.87, 0.0):
                    app.js("const b = document.querySelector('.editor-container textarea');"
                           "b.scrollTop = Math.round((b.scrollHeight - b.clientHeight) * arguments[0]) + 5;", share)
                    self.assert_level(app, "top", f"{lines} lines, jumped to {share:.0%}")
                if lines == 20000:
                    self.assert_level_after_new_lines(app)

    def assert_level_after_new_lines(self, app):
        # Lines typed in the middle push every row below them down; those in view stay level.
        app.js("const b = document.querySelector('.editor-container textarea');"
               "b.scrollTop = (b.scrollHeight - b.clientHeight) / 2;")
        middle = app.js("const b = document.querySelector('.editor-container textarea');"
                        "return Math.ceil(b.scrollTop / 24) + 3;")
        click(app, ".editor-container textarea")
        app.js("const b = document.querySelector('.editor-container textarea');"
               "const at = b.value.split('\\n', arguments[0]).join('\\n').length;"
               "b.setSelectionRange(at, at);", middle)
        press(app, "Return")
        app.xdotool("type", "--delay", "20", "pos A V -1;")
        press(app, "Return")
        wait_until(lambda: app.js(LAYER_DONE, middle + 1, "pos A V -1;"), timeout=120, what="the typed line's row")
        self.assert_level(app, "top", "20000 lines, after lines typed in the middle")
        self.assertEqual(app.js("return document.querySelector('.editor-container [aria-hidden]').children.length"),
                         20002)
        app.screenshot("editor-scroll-typed-middle.png")

if __name__ == "__main__":
    unittest.main()
