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


class FeatureTree(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-tree-")
        self.sample = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.sample)
        self.ghost = os.path.join(self.work, "Ghost.ufo")
        shutil.copytree(SAMPLE_UFO, self.ghost)
        with open(os.path.join(self.ghost, "features.fea"), "w", encoding="utf-8") as f:
            f.write(GHOST_FEA)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_sample_font_shows_its_structure_collapsed(self):
        with App() as app:
            tree_area = ("const area = document.querySelector('.feature-tree-panel .pane-content');"
                         "return area && Array.from(area.children, e => e.textContent)")
            wait_until(lambda: app.js(tree_area), what="the page")
            self.assertEqual(app.js(tree_area), ["Feature Hierarchy", "Load a UFO font to see hierarchy..."])
            open_ufo(app, self.sample)
            summaries = app.js("return Array.from(document.querySelectorAll('.feature-tree > details > summary'),"
                               " e => e.textContent)")
            self.assertEqual(summaries, ["📁 Script: DFLT (dflt)", "📁 Script: latn (dflt)",
                                         "📁 Script: latn (TRK)", "Global Definitions (4)"])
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
            self.assertEqual(rows, [["└─ lookup DEFINED (1 rules)", "✓"], ["└─ lookup MISSING (0 rules)", "Create Now"]])
            page = "return [document.body.innerHTML, Array.from(document.querySelectorAll('textarea'), t => t.value)]"
            before = app.js(page)
            click(app, "button.ghost-btn")
            # A page task that the click would have started runs before this one does.
            app.js_async("await new Promise(r => setTimeout(r, 0));")
            self.assertEqual(app.js(page), before)
            for dark in (False, True):
                set_theme(app, dark)
                app.screenshot(f"tree-ghost-{'dark' if dark else 'light'}.png")


if __name__ == "__main__":
    unittest.main()
