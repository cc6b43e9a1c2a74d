"""The shaping preview and the compiled glyph grid, after Compile and Preview on the sample font."""
import io
import os
import shutil
import tempfile
import unittest

from fontTools.ttLib import TTFont

from harness import App, wait_until
from test_project_files import set_editor_text

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_UFO = os.path.join(HERE, "..", "..", "..", "examples", "Sample.ufo")

# Ink of the preview canvas without the baseline: the x of every column with ink, so a glyph
# that moves or changes shows up as a different list.
INK_COLUMNS = """
const canvas = document.querySelector('.shaper-preview-container canvas');
const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
const columns = [];
for (let x = 0; x < canvas.width; x++) {
  for (let y = 0; y < canvas.height; y++) {
    if (y >= 277 && y <= 283) continue;
    if (data[(y * canvas.width + x) * 4 + 3] > 0) { columns.push(x); break; }
  }
}
return columns;
"""

BADGES = """
return Array.from(document.querySelectorAll('.shaper-preview-container .tech-badge')).map((badge) =>
  [badge.querySelector('.font-mono').textContent, badge.querySelector('input').checked]);
"""

CARDS = """
return Array.from(document.querySelectorAll('.glyph-card')).map((card) =>
  Array.from(card.querySelectorAll('span')).map((span) => span.textContent));
"""

# The glyph section's scroll range and every card's box, relative to the grid.
GRID_BOXES = """
const cards = Array.from(document.querySelectorAll('.glyph-card'));
const grid = cards[0].parentElement.getBoundingClientRect();
return [cards[0].closest('.overflow-auto').scrollHeight,
        cards.map((card) => { const r = card.getBoundingClientRect(); return [r.x - grid.x, r.y - grid.y, r.width, r.height]; })];
"""

# Cards whose content the engine skips while they are out of view.
SKIPPED_CARDS = """
return Array.from(document.querySelectorAll('.glyph-card'))
  .filter((card) => !card.firstElementChild.checkVisibility({ contentVisibilityAuto: true })).length;
"""

ALL_CARDS_RENDERED = """
const style = document.createElement('style');
style.id = 'every-card-rendered';
style.textContent = '.glyph-card { content-visibility: visible; }';
document.head.append(style);
"""


class Preview(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-preview-")
        self.ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.ufo)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def other_font(self):
        """A copy of the sample font named "Zarvel Other"."""
        other = os.path.join(self.work, "Other.ufo")
        shutil.copytree(SAMPLE_UFO, other)
        info = os.path.join(other, "fontinfo.plist")
        with open(info) as f:
            text = f.read()
        with open(info, "w") as f:
            f.write(text.replace("<string>Zarvel Sample</string>", "<string>Zarvel Other</string>"))
        return other

    def open_other(self, app, other):
        """Opens the other font over the open one, whose loaded text counts as an edit."""
        app.key("ctrl+o")
        if app.xdotool("getwindowname", app.dialog_window()) == "Unsaved Changes":
            app.answer_message_dialog("no")
        app.answer_file_dialog(other)
        wait_until(lambda: app.events("font-loaded")[-1]["path"].endswith("Other.ufo"), timeout=30,
                   what="the other font")

    def status(self, app):
        return app.js("return document.querySelector('.shaper-preview-container .status-text').textContent;")

    def ink(self, app):
        return app.js(INK_COLUMNS)

    def redrawn(self, app, before, what):
        """Waits until the canvas differs from `before`; answers the new ink."""
        return wait_until(lambda: (lambda now: now != before and now)(self.ink(app)), timeout=30, what=what)

    def click_badge(self, app, tag):
        app.js("""Array.from(document.querySelectorAll('.shaper-preview-container .tech-badge'))
                    .find((b) => b.querySelector('.font-mono').textContent === arguments[0])
                    .querySelector('input').click();""", tag)

    def type_text(self, app, text):
        app.js("""const input = document.querySelector('.preview-input');
                  input.value = arguments[0];
                  input.dispatchEvent(new InputEvent('input', { bubbles: true }));""", text)

    def set_theme(self, app, dark):
        # The theme is kept in the page's local storage, so an earlier run may have left it dark.
        is_dark = "return document.documentElement.classList.contains('dark');"
        if app.js(is_dark) != dark:
            app.js("document.querySelector('button[title=\"Toggle Dark Mode\"]').click();")
        wait_until(lambda: app.js(is_dark) == dark, what="the dark theme" if dark else "the light theme")

    def compile(self, app, count):
        app.key("ctrl+p")
        return app.wait_for_event("compile-preview-completed", count=count, timeout=120)

    def test_preview_and_grid_follow_the_compiled_font(self):
        with App() as app:
            app.listen("font-loaded")
            app.key("ctrl+o")
            app.answer_file_dialog(self.ufo)
            app.wait_for_event("font-loaded", timeout=30)
            self.set_theme(app, dark=False)
            self.assertEqual(self.status(app), "🔍 Waiting for font...")
            self.assertEqual(app.js(CARDS), [])

            app.listen("compile-preview-completed")
            result = self.compile(app, 2)[0]
            font = TTFont(io.BytesIO(bytes(result["fontBytes"])))
            order = font.getGlyphOrder()

            # the grid: one card per glyph, in index order, named as the font names them
            cards = wait_until(lambda: (lambda c: len(c) == len(order) and c)(app.js(CARDS)), timeout=30,
                               what="one card per glyph")
            self.assertEqual(cards, [[name, f"#{i}"] for i, name in enumerate(order)])
            head = font["head"]
            self.assertEqual(app.js("return document.querySelector('.glyph-card svg').getAttribute('viewBox');"),
                             f"{head.xMin} {head.yMin} {head.xMax - head.xMin} {head.yMax - head.yMin}")

            # cards out of view are not rendered, yet hold a rendered card's place: the grid and its
            # scroll range are those of every card rendered
            wait_until(lambda: app.js(SKIPPED_CARDS), what="cards out of view left unrendered")
            skipping = app.js(GRID_BOXES)
            app.js(ALL_CARDS_RENDERED)
            self.assertEqual(app.js(GRID_BOXES), skipping)
            app.js("document.getElementById('every-card-rendered').remove();")

            # the preview: "fi AV" with every feature of the font on
            wait_until(lambda: self.status(app) == "✅ Shaping Success", timeout=30, what="the first shaping")
            self.assertEqual(sorted(app.js(BADGES)), [["kern", True], ["liga", True], ["mark", True], ["mkmk", True]])
            with_all = wait_until(lambda: self.ink(app), what="glyphs on the canvas")
            app.screenshot("preview-light.png")

            self.click_badge(app, "liga")
            without_liga = self.redrawn(app, with_all, "the drawing without liga")
            self.click_badge(app, "liga")
            self.assertEqual(self.redrawn(app, without_liga, "the ligature again"), with_all)

            self.click_badge(app, "kern")
            without_kern = self.redrawn(app, with_all, "the drawing without kern")
            # A V is kerned by -80 units: unkerned, V ends 0.12 * 80 pixels further right
            self.assertAlmostEqual(without_kern[-1] - with_all[-1], 10, delta=1.5)
            self.click_badge(app, "kern")
            self.assertEqual(self.redrawn(app, without_kern, "kern again"), with_all)

            app.js("""Array.from(document.querySelectorAll('button'))
                        .find((b) => b.textContent === 'Disable All').click();""")
            self.assertTrue(all(not checked for _, checked in app.js(BADGES)))
            without_any = self.redrawn(app, with_all, "the drawing without features")
            self.assertNotIn(without_any, (without_liga, without_kern))

            self.type_text(app, "AV")
            only_av = self.redrawn(app, without_any, "the typed text")
            self.assertLess(len(only_av), len(without_any))

            # a compile that fails keeps the last drawing and toggles
            set_editor_text(app, "feature liga {\n    sub f i by ;\n} liga;\n")
            self.compile(app, 3)
            wait_until(lambda: self.status(app).startswith("❌ "), timeout=30, what="the failure in the status")
            self.assertIn("Compilation Error: ", self.status(app))
            self.assertEqual(self.ink(app), only_av)
            self.assertEqual(len(app.js(BADGES)), 4)
            self.assertEqual(len(app.js(CARDS)), len(order))
            app.screenshot("preview-failed-light.png")

            self.set_theme(app, dark=True)
            app.screenshot("preview-failed-dark.png")

    def test_another_font_empties_the_preview_and_grid_until_it_is_compiled(self):
        other = self.other_font()
        grid_text = "return document.querySelector('.glyph-viewer-container').textContent;"
        font_line = "return document.body.textContent.includes(arguments[0]);"

        with App() as app:
            app.listen("font-loaded")
            app.listen("compile-preview-completed")
            app.key("ctrl+o")
            app.answer_file_dialog(self.ufo)
            app.wait_for_event("font-loaded", 2, timeout=30)
            self.set_theme(app, dark=False)
            self.compile(app, 2)
            wait_until(lambda: self.status(app) == "✅ Shaping Success", timeout=30, what="the first shaping")
            cards = wait_until(lambda: app.js(CARDS), timeout=30, what="the glyph cards")
            drawn = wait_until(lambda: self.ink(app), what="glyphs on the canvas")
            badges = app.js(BADGES)

            # the same font reloaded keeps what it shows
            app.key("ctrl+shift+r")
            app.wait_for_event("font-loaded", 3, timeout=30)
            self.assertEqual((self.status(app), app.js(CARDS), self.ink(app), app.js(BADGES)),
                             ("✅ Shaping Success", cards, drawn, badges))

            # another font: the toolbar names it, and the preview and the grid wait for its compile
            self.open_other(app, other)
            wait_until(lambda: app.js(font_line, "Zarvel Other"), what="the other font's name in the toolbar")
            wait_until(lambda: self.status(app) == "🔍 Waiting for font...", what="the preview's empty state")
            self.assertEqual((app.js(CARDS), self.ink(app), app.js(BADGES)), ([], [], []))
            self.assertEqual(app.js(grid_text), "No compiled font data available")
            app.screenshot("preview-another-font.png")

            # its compile shows it
            self.compile(app, 4)
            wait_until(lambda: self.status(app) == "✅ Shaping Success", timeout=30, what="the other font's shaping")
            self.assertEqual(wait_until(lambda: app.js(CARDS), timeout=30, what="the other font's cards"), cards)
            self.assertEqual(wait_until(lambda: self.ink(app), what="the other font drawn"), drawn)

    def test_a_compile_of_the_previous_font_that_ends_late_is_never_shown(self):
        other = self.other_font()
        # The program beside a compiler that holds each compile until the test lets it go; the
        # copy's family name tells which font it is.
        gate = os.path.join(self.work, "gate")
        os.mkdir(gate)
        binary = os.path.abspath(os.environ.get("ZARVEL_BIN") or "../../../build/bin/zarvel")
        program = os.path.join(self.work, "zarvel")
        shutil.copy2(binary, program)
        fontc = os.path.join(self.work, "fontc")
        with open(fontc, "w") as f:
            f.write(f"""#!/bin/sh
for last; do :; done
if grep -q "Zarvel Other" "$last/fontinfo.plist"; then name=other; else name=sample; fi
touch "{gate}/$name.started"
while [ ! -e "{gate}/$name.go" ]; do sleep 0.05; done
exec "{os.path.join(os.path.dirname(binary), 'fontc')}" "$@"
""")
        os.chmod(fontc, 0o755)
        started = lambda name: wait_until(lambda: os.path.exists(os.path.join(gate, name + ".started")), timeout=60,
                                          what=f"the compile of {name}")
        release = lambda name: open(os.path.join(gate, name + ".go"), "w").close()
        answers = "return performance.getEntriesByName('compile-answer-received').length;"

        with App(binary=program) as app:
            app.listen("font-loaded")
            app.listen("compile-preview-completed")
            app.key("ctrl+o")
            app.answer_file_dialog(self.ufo)
            app.wait_for_event("font-loaded", 2, timeout=30)
            app.key("ctrl+p")
            started("sample")

            self.open_other(app, other)
            app.key("ctrl+p")
            started("other")

            # the first font's compile ends: its event and answer arrive, and nothing of it shows
            release("sample")
            app.wait_for_event("compile-preview-completed", 1, timeout=120)
            wait_until(lambda: app.js(answers) == 1, timeout=30, what="the first font's answer")
            self.assertEqual((self.status(app), self.ink(app), app.js(BADGES), app.js(CARDS)),
                             ("🔍 Waiting for font...", [], [], []))

            # the open font's compile shows it
            release("other")
            wait_until(lambda: self.status(app) == "✅ Shaping Success", timeout=120, what="the other font's shaping")
            wait_until(lambda: self.ink(app), what="the other font drawn")
            self.assertEqual(len(app.js(BADGES)), 4)


if __name__ == "__main__":
    unittest.main()
