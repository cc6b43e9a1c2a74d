"""The feature editor in the real window, driven by real keys and clicks: loading a font's text,
typing, undo and redo, colouring, the two checks, saving what was typed, and closing unsaved."""
import os
import shutil
import tempfile
import unittest

import test_compile_export as compile_helpers
from harness import App, wait_until
from test_page_shell import click, wait_mounted
from test_project_files import answer_question, wait_output

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_UFO = os.path.join(HERE, "..", "..", "..", "examples", "Sample.ufo")

VALUE = "return document.querySelector('.editor-container textarea').value"
STATUS = "return document.querySelector('.status-text').textContent"
LAYER_TEXT = ("return Array.from(document.querySelector('.editor-container [aria-hidden]').children)"
              ".map(r => r.textContent).join('')")
SELECTION = "const t = document.querySelector('.editor-container textarea'); return [t.selectionStart, t.selectionEnd]"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def open_ufo(app, path):
    app.listen("font-loaded")
    app.key("ctrl+o")
    compile_helpers.answer_file_dialog(app, path)
    return app.wait_for_event("font-loaded", timeout=30)[0]


def type_text(app, text):
    """Real key presses into the focused element of the window."""
    app.xdotool("windowfocus", "--sync", app.window_id())
    for index, part in enumerate(text.split("\n")):
        if index:
            app.xdotool("key", "Return")
        if part:
            app.xdotool("type", "--delay", "15", part)


def press(app, keys):
    app.xdotool("windowfocus", "--sync", app.window_id())
    app.xdotool("key", "--clearmodifiers", keys)


def wait_js(app, script, expected, what, timeout=30):
    seen = []

    def matches():
        seen[:] = [app.js(script)]
        return seen[0] == expected

    try:
        return wait_until(matches, timeout=timeout, what=what)
    except TimeoutError as e:
        raise AssertionError(f"{e}: {seen[0]!r} instead of {expected!r}") from None


def wait_coloured(app):
    """Until the colour layer holds exactly the text of the text box."""
    wait_until(lambda: app.js(LAYER_TEXT) == app.js(VALUE), timeout=30, what="the colour layer to catch up")


def click_button(app, title):
    click(app, f'.editor-container button[title="{title}"]')


class EditorInWindow(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-editor-")
        self.ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.ufo)
        self.original = read(os.path.join(self.ufo, "features.fea"))

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def open_sample(self, app):
        wait_mounted(app)
        open_ufo(app, self.ufo)
        wait_js(app, STATUS, "Status: Loaded FEA content", "the loaded status")
        self.assertEqual(app.js(VALUE), self.original)
        wait_coloured(app)
        click(app, ".editor-container textarea")

    def test_type_undo_redo_colour_check_and_save(self):
        with App() as app:
            self.open_sample(app)
            lines = self.original.count("\n")
            self.assertEqual(app.js("return document.querySelector('.editor-container pre').textContent"),
                             "\n".join(str(n) for n in range(1, lines + 1)))
            app.screenshot("editor-loaded.png")

            press(app, "ctrl+End")
            type_text(app, "# end")
            press(app, "ctrl+Home")
            type_text(app, "x")
            typed = "x" + self.original + "# end"
            wait_js(app, VALUE, typed, "the typed text")
            wait_coloured(app)

            # Undo goes back one keystroke and puts the caret where it was then; Redo returns.
            click_button(app, "Undo")
            wait_js(app, VALUE, self.original + "# end", "the undone text")
            wait_js(app, SELECTION, [len(self.original) + 5] * 2, "the undone selection")
            click_button(app, "Undo")
            wait_js(app, VALUE, self.original + "# en", "the second undo")
            click_button(app, "Redo")
            click_button(app, "Redo")
            wait_js(app, VALUE, typed, "the redone text")
            wait_js(app, SELECTION, [1, 1], "the redone selection")
            self.assertTrue(app.js("return document.querySelector('.editor-container button[title=Redo]').disabled"))
            wait_coloured(app)

            click_button(app, "Toggle Syntax Highlighting")
            wait_until(lambda: "color: var(--text-main) !important" in
                       app.js("return document.querySelector('.editor-container textarea').getAttribute('style')"),
                       what="the plain text box")
            app.screenshot("editor-plain.png")
            click_button(app, "Toggle Syntax Highlighting")

            # The checks run the page's own parser over the current text.
            click(app, ".editor-container textarea")
            press(app, "ctrl+Home")
            press(app, "Delete")
            wait_js(app, VALUE, self.original + "# end", "the text without x")
            click_button(app, "Run Parser")
            wait_js(app, STATUS, "Status: Success! Parsed 4 features, 4 lookups.", "the parser status")
            click_button(app, "Validate")
            wait_js(app, STATUS, "Status: Validation Successful: No errors found.", "the validation status")

            click(app, ".editor-container textarea")
            press(app, "ctrl+a")
            type_text(app, "languagesystem latn xyz;\nfeature abcd { sub a by b; } abcd;\n")
            wait_js(app, VALUE, "languagesystem latn xyz;\nfeature abcd { sub a by b; } abcd;\n", "the bad tags")
            click_button(app, "Validate")
            wait_js(app, STATUS, "Status: Validation Failed: Invalid language tag: 'xyz'; Invalid feature tag: 'abcd'",
                    "the failed validation")
            click(app, ".editor-container textarea")
            press(app, "ctrl+a")
            type_text(app, "feature liga {")
            wait_js(app, VALUE, "feature liga {", "the broken text")
            click_button(app, "Run Parser")
            status = wait_until(lambda: app.js(STATUS).startswith("Status: Parse Error: Parse error: ") and app.js(STATUS),
                                what="the parse error status")
            click_button(app, "Validate")
            wait_js(app, STATUS, status.replace("Parse Error: ", "Parse Error (Validation skipped): ", 1),
                    "the skipped validation")
            out = "".join(app.output())
            self.assertIn("Parse button clicked!", out)
            # The native parse of the opened font traces to standard error; the page's parse is silent.
            self.assertEqual([line for line in out.splitlines() if "CONSOLE" in line and "Matched" in line], [])
            self.assertIn("Matched substitution rule: sub_simple for input: sub f i by f_i;\n", app.output()[1])

            # What was typed is what Ctrl+S writes.
            final = "languagesystem DFLT dflt;\nfeature liga { sub f i by f_i; } liga;\n# end\n"
            click(app, ".editor-container textarea")
            press(app, "ctrl+a")
            type_text(app, final)
            wait_js(app, VALUE, final, "the final text")
            wait_coloured(app)
            app.key("ctrl+s")
            wait_output(app, "Save Success: Successfully updated " + self.ufo)
            self.assertEqual(read(os.path.join(self.ufo, "features.fea")), final)

            # Unsaved typing makes closing ask; No leaves the saved file as it was.
            click(app, ".editor-container textarea")
            press(app, "ctrl+End")
            type_text(app, "z")
            wait_js(app, VALUE, final + "z", "the unsaved keystroke")
            app.close_window()
            answer_question(app, "Unsaved Changes", yes=False, screenshot="editor-close-unsaved.png")
            self.assertEqual(app.wait_exit(20), 0)
        self.assertEqual(read(os.path.join(self.ufo, "features.fea")), final)

    def test_another_font_without_feature_file_starts_empty(self):
        bare = os.path.join(self.work, "Bare.ufo")
        shutil.copytree(SAMPLE_UFO, bare)
        os.remove(os.path.join(bare, "features.fea"))
        with App() as app:
            self.open_sample(app)
            before = len(app.events("font-loaded"))
            # Nothing was edited: the other font opens without a question.
            app.key("ctrl+o")
            compile_helpers.answer_file_dialog(app, bare)
            app.wait_for_event("font-loaded", count=before + 1, timeout=30)
            wait_js(app, VALUE, "", "the emptied editor")
            wait_js(app, LAYER_TEXT, "", "the emptied colour layer")
            self.assertTrue(app.js("return document.querySelector('.editor-container button[title=Undo]').disabled"))


# One line far wider than the pane near the top, then short lines far below it.
LONG_TEXT = "# " + "wide " * 200 + "\n" + "".join(
    f"lookup L{n} {{\n    sub a{n} by b{n}; # \"note\" <anchor {n} -{n}>\n}} L{n};\n" for n in range(200))

# Where each visible colour row sits against the text box's line of the same index.
ALIGNMENT = """
const box = document.querySelector('.editor-container textarea');
const layer = document.querySelector('.editor-container [aria-hidden]');
const top = box.getBoundingClientRect().top + 16 - box.scrollTop;
const first = Math.floor(box.scrollTop / 24);
const rows = Array.from(layer.children).slice(first, first + 20);
const b = getComputedStyle(box), l = getComputedStyle(layer);
return {
  offsets: rows.map((row, i) => Math.round(row.getBoundingClientRect().top - (top + (first + i) * 24))),
  scroll: [layer.scrollTop === box.scrollTop, layer.scrollLeft === box.scrollLeft],
  font: [l.fontFamily === b.fontFamily, l.fontSize === b.fontSize, l.lineHeight === b.lineHeight,
         l.paddingLeft === b.paddingLeft, l.paddingTop === b.paddingTop],
};
"""


class ColourLayerAlignment(unittest.TestCase):
    def test_layer_lies_under_the_text_in_both_themes(self):
        work = tempfile.mkdtemp(prefix="zarvel-e2e-editor-long-")
        try:
            ufo = os.path.join(work, "Long.ufo")
            shutil.copytree(SAMPLE_UFO, ufo)
            with open(os.path.join(ufo, "features.fea"), "w", encoding="utf-8") as f:
                f.write(LONG_TEXT)
            with App() as app:
                wait_mounted(app)
                open_ufo(app, ufo)
                wait_js(app, VALUE, LONG_TEXT, "the long text")
                wait_coloured(app)
                for theme in ("dark", "light"):
                    if app.js("return document.documentElement.classList.contains('dark')") != (theme == "dark"):
                        click(app, 'button[title="Toggle Dark Mode"]')
                    app.js("const t = document.querySelector('.editor-container textarea');"
                           "t.scrollTop = 0; t.scrollLeft = 0; t.dispatchEvent(new Event('scroll'));")
                    self.check_alignment(app, f"editor-{theme}-top.png")
                    # Scrolled right along the wide line, the layer must still follow once only
                    # short lines are in sight.
                    app.js("const t = document.querySelector('.editor-container textarea');"
                           "t.scrollLeft = 400; t.dispatchEvent(new Event('scroll'));")
                    # A real wheel turn over the text box scrolls it; the layer and gutter follow.
                    # The middle of the window lies over the text box.
                    app.xdotool("mousemove", "--window", app.window_id(), "800", "500")
                    for _ in range(12):
                        app.xdotool("click", "5")
                    wait_until(lambda: app.js("return document.querySelector('.editor-container textarea')"
                                              ".scrollTop") > 300, what="the text box to scroll")
                    self.assertEqual(app.js("return document.querySelector('.editor-container textarea').scrollLeft"), 400)
                    self.check_alignment(app, f"editor-{theme}-scrolled.png")
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def check_alignment(self, app, screenshot):
        state = wait_until(lambda: (lambda s: s["scroll"] == [True, True] and s)(app.js(ALIGNMENT)),
                           what="the layer to follow the scroll")
        self.assertEqual(state["font"], [True] * 5)
        self.assertEqual(state["offsets"], [0] * len(state["offsets"]))
        app.screenshot(screenshot)
        # For the eye: the text box's own glyphs in red over the coloured ones; any offset doubles them.
        app.js("document.querySelector('.editor-container textarea').style.setProperty("
               "'-webkit-text-fill-color', 'rgba(255, 0, 0, 0.7)', 'important')")
        app.screenshot(screenshot.replace(".png", "-overlay.png"))
        app.js("document.querySelector('.editor-container textarea').style.setProperty("
               "'-webkit-text-fill-color', 'transparent', 'important')")


if __name__ == "__main__":
    unittest.main()
