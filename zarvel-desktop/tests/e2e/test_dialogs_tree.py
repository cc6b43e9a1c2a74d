"""The feature tree and the editor's insertion dialogs in the real window, with real input."""
import os
import shutil
import tempfile
import unittest

from harness import App, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_UFO = os.path.join(HERE, "..", "..", "..", "examples", "Sample.ufo")

# A feature that references a lookup no block defines.
GHOST_FEA = ("languagesystem DFLT dflt;\n\n"
             "lookup DEFINED {\n    sub f i by f_i;\n} DEFINED;\n\n"
             "feature liga {\n    lookup DEFINED;\n    lookup MISSING;\n} liga;\n")

SUMMARIES_SCRIPT = ("return Array.from(document.querySelectorAll('.feature-tree > details > summary'),"
                    " e => e.textContent)")
SAMPLE_SUMMARIES = ["📁 Script: DFLT (dflt)", "📁 Script: latn (dflt)", "📁 Script: latn (TRK)",
                    "Global Definitions (4)"]

TREE_SCRIPT = """
const tree = document.querySelector('.feature-tree');
if (!tree) return null;
return Array.from(tree.querySelectorAll('summary, span, button, div[style="color: #666;"]'),
                  e => [e.tagName.toLowerCase(), e.textContent]);
"""


def element(app, css):
    found = app.driver.request("POST", f"/session/{app.driver.session}/element",
                               {"using": "css selector", "value": css})
    return next(iter(found.values()))


def click(app, css):
    """A WebDriver element click: scrolled into view, then the pointer's press and release."""
    app.driver.request("POST", f"/session/{app.driver.session}/element/{element(app, css)}/click", {})


def pointer_click(app, css):
    """Presses and releases the pointer over the element's centre, disabled or not."""
    x, y = app.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                  "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];", css)
    pointer = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
        {"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0},
        {"type": "pointerDown", "button": 0},
        {"type": "pointerUp", "button": 0},
    ]}
    app.driver.request("POST", f"/session/{app.driver.session}/actions", {"actions": [pointer]})


def set_theme(app, dark):
    if app.js("return document.documentElement.classList.contains('dark')") != dark:
        click(app, ".toolbar button[title='Toggle Dark Mode']")
    wait_until(lambda: app.js("return document.documentElement.classList.contains('dark')") == dark,
               what="the theme")


def open_ufo(app, path):
    """Ctrl+O and the folder picker, as a user opens a font; waits for the tree of that font."""
    app.key("ctrl+o")
    app.answer_file_dialog(path)
    wait_until(lambda: app.js("return document.querySelector('.feature-tree') !== null"), timeout=30,
               what="the feature tree")


class SampleCopy(unittest.TestCase):
    """Each test gets its own copy of the sample font."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-dialogs-tree-")
        self.sample = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.sample)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)


class FeatureTree(SampleCopy):
    def setUp(self):
        super().setUp()
        self.ghost = os.path.join(self.work, "Ghost.ufo")
        shutil.copytree(SAMPLE_UFO, self.ghost)
        with open(os.path.join(self.ghost, "features.fea"), "w", encoding="utf-8") as f:
            f.write(GHOST_FEA)

    def test_sample_font_shows_its_structure_collapsed(self):
        with App() as app:
            tree_area = ("const area = document.querySelector('.feature-tree-panel .pane-content');"
                         "return area && Array.from(area.children, e => e.textContent)")
            wait_until(lambda: app.js(tree_area), what="the page")
            self.assertEqual(app.js(tree_area), ["Feature Hierarchy", "Load a UFO font to see hierarchy..."])
            open_ufo(app, self.sample)
            self.assertEqual(app.js(SUMMARIES_SCRIPT), SAMPLE_SUMMARIES)
            self.assertEqual(app.js("return Array.from(document.querySelectorAll('details')).filter(d => d.open)"
                                    ".length"), 0)
            # Open the Latin group, its first feature and the global definitions with the mouse.
            click(app, ".feature-tree > details:nth-child(2) > summary")
            click(app, ".feature-tree > details:nth-child(2) details > summary")
            click(app, ".feature-tree > details:last-child > summary")
            tree = app.js(TREE_SCRIPT)
            self.assertIn(["summary", "├─ feature liga (1 lookups)"], tree)
            self.assertIn(["span", "└─ lookup LIGATURES (1 rules)"], tree)
            self.assertIn(["div", "• KERN_PAIRS (4 rules)"], tree)
            self.assertNotIn("Create Now", [text for _tag, text in tree])
            for dark in (False, True):
                set_theme(app, dark)
                app.screenshot(f"tree-sample-{'dark' if dark else 'light'}.png")

    def test_ghost_lookup_offers_create_now_which_changes_nothing(self):
        with App() as app:
            open_ufo(app, self.ghost)
            click(app, ".feature-tree > details:first-child > summary")
            click(app, ".feature-tree > details:first-child details > summary")
            rows = app.js("return Array.from(document.querySelectorAll('.feature-tree details details > div > div'),"
                          " r => Array.from(r.children, e => e.textContent))")
            self.assertEqual(rows, [["└─ lookup DEFINED (1 rules)", "✓"],
                                    ["└─ lookup MISSING (0 rules)", "Create Now"]])
            page = ("return [document.body.innerHTML,"
                    " Array.from(document.querySelectorAll('textarea'), t => t.value)]")
            before = app.js(page)
            click(app, "button.ghost-btn")
            # A page task that the click would have started runs before this one does.
            app.js_async("await new Promise(r => setTimeout(r, 0));")
            self.assertEqual(app.js(page), before)
            for dark in (False, True):
                set_theme(app, dark)
                app.screenshot(f"tree-ghost-{'dark' if dark else 'light'}.png")


ADD_BUTTONS = ["Add Script", "Add Feature", "Add Lookup"]
LIGA_END = "    language TRK exclude_dflt;\n} liga;\n"


def status(app):
    return app.js("const s = document.querySelector('.status-text'); return s ? s.textContent : null")


def editor_text(app):
    return app.js("return document.querySelector('.editor-container textarea').value")


def open_dialog(app, title):
    """The toolbar button by mouse; answers once its dialog is shown modal."""
    pointer_click(app, f".actions-container button[title='{title}']")
    wait_until(lambda: app.js("return document.querySelectorAll('dialog[open]').length") == 1,
               what=f"the dialog of {title!r}")


def open_dialog_state(app):
    """Title, each select's value and the name field of the open dialog, and whether it can be submitted."""
    return app.js("""
        const d = document.querySelector('dialog[open]');
        if (!d) return null;
        const input = d.querySelector('input');
        return [d.querySelector('.pane-title').textContent, Array.from(d.querySelectorAll('select'), s => s.value),
                input ? input.value : null, !d.querySelector('.btn-primary').disabled];
    """)


def choose(app, field, value):
    """Selects an option of the open dialog's field (1-based) with a WebDriver click on the option."""
    click(app, f"dialog[open] .p-6 > div:nth-child({field}) option[value='{value}']")


def options(app, field):
    return app.js("return Array.from(document.querySelectorAll(`dialog[open] .p-6 > div:nth-child(${arguments[0]})"
                  " option`), o => o.textContent)", field)


KEYS = {"Escape": "\ue00c", "Control": "\ue009", "End": "\ue010"}


def press(app, *keys):
    """A key chord as real key events into the page, through WebDriver's key actions."""
    down = [{"type": "keyDown", "value": KEYS[k]} for k in keys]
    up = [{"type": "keyUp", "value": KEYS[k]} for k in reversed(keys)]
    keyboard = {"type": "key", "id": "keyboard", "actions": down + up}
    app.driver.request("POST", f"/session/{app.driver.session}/actions", {"actions": [keyboard]})


def type_text(app, css, text):
    """Real key events into the element, through WebDriver's send keys."""
    app.driver.request("POST", f"/session/{app.driver.session}/element/{element(app, css)}/value", {"text": text})


def caret_to_end(app):
    click(app, ".editor-container textarea")
    press(app, "Control", "End")
    wait_until(lambda: app.js("const t = document.querySelector('.editor-container textarea');"
                              "return t.selectionStart === t.value.length"), what="the caret at the end")


def submit(app):
    pointer_click(app, "dialog[open] .btn-primary")
    wait_until(lambda: app.js("return document.querySelectorAll('dialog[open]').length") == 0,
               what="the dialog to close")


class InsertionDialogs(SampleCopy):

    def test_each_dialog_adds_its_text_and_escape_closes_it_empty(self):
        with App() as app:
            wait_until(lambda: status(app) is not None, what="the editor")
            disabled = "return document.querySelector(`.actions-container button[title='${arguments[0]}']`).disabled"
            self.assertEqual([app.js(disabled, title) for title in ADD_BUTTONS], [True, True, True])
            pointer_click(app, ".actions-container button[title='Add Script']")
            self.assertIsNone(open_dialog_state(app))
            open_ufo(app, self.sample)
            wait_until(lambda: status(app) == "Status: Loaded FEA content", what="the loaded text")
            with open(os.path.join(self.sample, "features.fea"), encoding="utf-8") as f:
                loaded = f.read()
            self.assertEqual(editor_text(app), loaded)

            for dark in (False, True):
                set_theme(app, dark)
                for title in ADD_BUTTONS:
                    open_dialog(app, title)
                    app.screenshot(f"dialog-{title.split()[1].lower()}-{'dark' if dark else 'light'}.png")
                    press(app, "Escape")
                    wait_until(lambda: open_dialog_state(app) is None, what="Escape to close the dialog")
            set_theme(app, False)

            # Add Script: one field is not enough; Escape empties what was chosen.
            open_dialog(app, "Add Script")
            choose(app, 1, "latn")
            self.assertEqual(open_dialog_state(app), ["Add Script & Language", ["latn", ""], None, False])
            pointer_click(app, "dialog[open] .btn-primary")
            self.assertEqual(open_dialog_state(app)[0], "Add Script & Language")
            press(app, "Escape")
            wait_until(lambda: open_dialog_state(app) is None, what="Escape to close the dialog")
            self.assertEqual(editor_text(app), loaded)
            open_dialog(app, "Add Script")
            self.assertEqual(open_dialog_state(app), ["Add Script & Language", ["", ""], None, False])
            choose(app, 1, "latn")
            choose(app, 2, "TRK ")
            self.assertTrue(open_dialog_state(app)[3])
            submit(app)
            with_script = "languagesystem latn TRK ;\n" + loaded
            self.assertEqual(editor_text(app), with_script)
            self.assertEqual(status(app), "Status: Added languagesystem latn TRK ")

            # Add Feature at the caret, for a language system of the file.
            caret_to_end(app)
            open_dialog(app, "Add Feature")
            self.assertEqual(options(app, 2), ["Select target system...", "DFLT dflt", "latn TRK", "latn dflt"])
            choose(app, 1, "ss01")
            choose(app, 2, "latn TRK")
            submit(app)
            with_feature = with_script + ("\nfeature ss01 {\n script latn; language TRK;\n"
                                          " # rules or lookup name here\n} ss01;\n")
            self.assertEqual(editor_text(app), with_feature)
            self.assertEqual(status(app), "Status: Added feature ss01")

            # Add Lookup at the caret, referenced from the liga block.
            caret_to_end(app)
            open_dialog(app, "Add Lookup")
            self.assertEqual(options(app, 3), ["None (Top Level)", "kern", "liga", "mark", "mkmk", "ss01"])
            type_text(app, "dialog[open] input", "sub_x")
            choose(app, 2, "Single Substitution")
            choose(app, 3, "liga")
            self.assertEqual(open_dialog_state(app), ["Add Lookup", ["Single Substitution", "liga"], "sub_x", True])
            submit(app)
            expected = with_feature.replace(LIGA_END, "    language TRK exclude_dflt;\n    lookup sub_x;\n} liga;\n")
            expected += "\nlookup sub_x {\n # Single Substitution rules go here\n} sub_x;\n"
            self.assertEqual(editor_text(app), expected)
            self.assertEqual(status(app), "Status: Added lookup sub_x")
            open_dialog(app, "Add Lookup")
            self.assertEqual(open_dialog_state(app), ["Add Lookup", ["", ""], "", False])
            press(app, "Escape")
            # The tree shows the font as loaded, not the text as edited.
            self.assertEqual(app.js(SUMMARIES_SCRIPT), SAMPLE_SUMMARIES)


if __name__ == "__main__":
    unittest.main()
