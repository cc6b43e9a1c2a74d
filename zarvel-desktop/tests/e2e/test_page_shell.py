"""The page shell in the real window: start, element tree, theme, panes, About, fonts, compile."""
import os
import shutil
import tempfile
import time
import unittest

import test_compile_export as compile_helpers
from harness import App, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_UFO = os.path.join(HERE, "..", "..", "..", "examples", "Sample.ufo")

# Tag, class and own text of every element under the app container, depth first.
TREE_SCRIPT = """
const out = [];
const walk = (el, depth) => {
  const text = Array.from(el.childNodes).filter(n => n.nodeType === 3).map(n => n.data).join('');
  out.push([depth, el.tagName.toLowerCase(), el.getAttribute('class') || '', text]);
  // A closed dialog's contents are its own tests' business.
  if (el.tagName.toLowerCase() === 'dialog' && !el.open) return;
  for (const child of el.children) if (child.tagName.toLowerCase() !== 'path') walk(child, depth + 1);
};
walk(document.querySelector('.app-container'), 0);
return out;
"""

EXPECTED_TREE = [
    [0, "div", "app-container", ""],
    [1, "div", "toolbar", ""],
    [2, "div", "brand", "ZARVEL - OpenType Feature Editor"],
    [2, "button", "btn-secondary", "About ZARVEL"],
    [2, "button", "btn-secondary", ""],
    [3, "svg", "w-5 h-5", ""],
    [1, "div", "content-panes", ""],
    [2, "div", "feature-tree-panel", ""],
    [3, "div", "pane-header", ""],
    [4, "span", "pane-title", "FEATURES"],
    [4, "button", "icon-btn", "X"],
    [3, "div", "pane-content", ""],
    [4, "h3", "", "Feature Hierarchy"],
    [4, "p", "", "Load a UFO font to see hierarchy..."],
    [3, "div", "flex-1 overflow-auto min-h-0 bg-gray-50 dark:bg-gray-800 p-2 border-t border-gray-200 "
               "dark:border-gray-700", ""],
    [4, "h3", "pane-title mb-2", "Compiled Glyphs"],
    [4, "div", "glyph-viewer-container p-4", ""],
    [5, "div", "text-gray-400", "No compiled font data available"],
    [2, "div", "drag-handle", ""],
    [2, "div", "editor-pane", ""],
    [3, "div", "", ""],
    [4, "div", "editor-pane editor-container", ""],
    [5, "div", "editor-header-wrapper", ""],
    [6, "div", "editor-header-bar", ""],
    [7, "div", "tab-container", ""],
    [8, "span", "tab-active", "Edit Feature File"],
    [7, "div", "actions-container", ""],
    [8, "button", "toolbar-ghost-btn", ""],
    [9, "svg", "", ""],
    [8, "button", "toolbar-ghost-btn", ""],
    [9, "svg", "", ""],
    [8, "button", "btn-primary btn-icon", ""],
    [9, "svg", "", ""],
    [8, "div", "divider", ""],
    [8, "button", "toolbar-ghost-btn", ""],
    [9, "svg", "", ""],
    [8, "button", "toolbar-ghost-btn", ""],
    [9, "svg", "", ""],
    [8, "button", "toolbar-ghost-btn", ""],
    [9, "svg", "", ""],
    [8, "div", "divider", ""],
    [8, "button", "btn-primary btn-icon", ""],
    [9, "svg", "", ""],
    [8, "button", "btn-primary btn-icon", ""],
    [9, "div", "icon-white", ""],
    [10, "svg", "", ""],
    [6, "div", "status-bar", ""],
    [7, "span", "status-text", "Status: Ready"],
    [5, "div", "flex-grow flex relative overflow-hidden", ""],
    [6, "div", "w-12 text-gray-400 text-right pr-3 pt-4 select-none overflow-hidden font-mono text-xs leading-6 "
               "border-r border-gray-700", ""],
    [7, "pre", "", "1"],
    [6, "div", "relative flex-grow h-full", ""],
    [7, "div", "absolute inset-0 p-4 font-mono text-sm leading-6 whitespace-pre pointer-events-none select-none z-0 "
               "overflow-hidden", ""],
    [7, "textarea", "absolute inset-0 w-full h-full p-4 resize-none outline-none font-mono text-sm leading-6 "
                    "whitespace-pre overflow-auto z-10", ""],
    [5, "dialog", "modal-content p-0 overflow-hidden", ""],
    [5, "dialog", "modal-content p-0 overflow-hidden", ""],
    [5, "dialog", "modal-content p-0 overflow-hidden", ""],
    [2, "div", "drag-handle", ""],
    [2, "div", "preview-pane", ""],
    [3, "div", "pane-header", ""],
    [4, "span", "pane-title", "PREVIEW"],
    [4, "button", "icon-btn", "x"],
    [3, "div", "pane-content", ""],
    [4, "div", "shaper-preview-container flex flex-col h-full w-full bg-var(--bg-panel)", ""],
    [5, "div", "flex-1 flex flex-col p-4 gap-4 overflow-hidden", ""],
    [6, "input", "preview-input", ""],
    [6, "div", "status-bar rounded border border-var(--border-color)", ""],
    [7, "span", "status-text", "🔍 Waiting for font..."],
    [6, "div", "canvas-wrapper flex-1 overflow-auto bg-var(--bg-panel) border border-var(--border-color) rounded flex "
               "items-center justify-center", ""],
    [7, "canvas", "max-w-full h-auto", ""],
    [5, "div", "h-48 flex flex-col border-t border-var(--border-color) bg-var(--bg-panel)", ""],
    [6, "div", "pane-header", ""],
    [7, "span", "pane-title", "Features"],
    [7, "button", "toolbar-ghost-btn text-xs px-2 py-1 h-auto border border-var(--border-color) "
                  "hover:bg-var(--bg-toolbar) rounded", "Disable All"],
    [6, "div", "p-4 overflow-y-auto flex flex-wrap gap-3 content-start", ""],
]


def grid_template(app):
    return app.js("return document.querySelector('.content-panes').style.gridTemplateColumns")


def find(app, css):
    return app.driver.request("POST", f"/session/{app.driver.session}/element",
                              {"using": "css selector", "value": css})


def click(app, css):
    element = next(iter(find(app, css).values()))
    app.driver.request("POST", f"/session/{app.driver.session}/element/{element}/click", {})


def click_text(app, text):
    app.js("Array.from(document.querySelectorAll('button')).find(b => b.textContent === arguments[0]).click()", text)


def drag(app, handle_index, to_x):
    """Presses on a drag handle and moves the real pointer to `to_x`, then releases it."""
    box = app.js("const r = document.querySelectorAll('.drag-handle')[arguments[0]].getBoundingClientRect();"
                 "return [Math.round(r.x + r.width / 2), Math.round(r.y + 200)];", handle_index)
    pointer = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
        {"type": "pointerMove", "x": box[0], "y": box[1], "origin": "viewport", "duration": 0},
        {"type": "pointerDown", "button": 0},
        {"type": "pointerMove", "x": to_x, "y": box[1], "origin": "viewport", "duration": 100},
        {"type": "pointerUp", "button": 0},
    ]}
    app.driver.request("POST", f"/session/{app.driver.session}/actions", {"actions": [pointer]})


def wait_mounted(app):
    wait_until(lambda: app.js("return !!document.querySelector('.app-container')"), what="the page shell")


class PageShell(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="zarvel-e2e-home-")
        cls.app = App(env={"HOME": cls.home, "XDG_DATA_HOME": os.path.join(cls.home, "data")}).__enter__()
        wait_mounted(cls.app)

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        shutil.rmtree(cls.home, ignore_errors=True)

    def test_starts_cleanly_with_the_documented_tree(self):
        app = self.app
        self.assertEqual(app.js(TREE_SCRIPT), EXPECTED_TREE)
        # Under test the page's console is written to standard output: start-up wrote nothing.
        # WebKit warns of an unused preload when a busy machine starts the module late; only load provokes it.
        started = "".join(line for line in (app.output()[0] + app.output()[1]).splitlines(keepends=True)
                          if "was preloaded using link preload but not used" not in line)
        self.assertNotIn("CONSOLE", started)
        self.assertNotIn("fatal", started)
        self.assertEqual(grid_template(app), "260px 4px 1fr 4px 320px")
        self.assertEqual(app.js("return document.title"), "ZARVEL - OpenType Feature Editor")
        # The page's own copy of the parser runs in the page, without trace lines on the console.
        parsed = app.js("return window.wasmBindings.parse_fea('languagesystem DFLT dflt;\\n"
                        "feature liga { sub f i by f_i; } liga;')")
        self.assertEqual(parsed["features"], ["liga"])
        self.assertTrue(app.js("return window.wasmBindings.parse_fea('feature liga {')")["error"]
                        .startswith("Parse error: "))
        self.assertEqual([line for line in "".join(app.output()).splitlines()
                          if "CONSOLE" in line and "Matched substitution rule" in line], [])

    def test_collapse_restore_and_drag_the_panes(self):
        app = self.app
        click(app, ".feature-tree-panel .icon-btn")
        self.assertEqual(grid_template(app), "1fr 4px 320px")
        click(app, ".preview-pane .icon-btn")
        self.assertEqual(grid_template(app), "1fr")
        self.assertEqual(app.js("return Array.from(document.querySelectorAll('.editor-pane > button'))"
                                ".map(b => b.textContent)"), ["»", "«"])
        app.screenshot("page-collapsed.png")
        click_text(app, "»")
        click_text(app, "«")
        self.assertEqual(grid_template(app), "260px 4px 1fr 4px 320px")
        drag(app, 0, 500)
        self.assertTrue(grid_template(app).startswith("500px 4px"), grid_template(app))
        width = app.js("return window.innerWidth")
        drag(app, 1, width - 300)
        self.assertTrue(grid_template(app).endswith("4px 300px"), grid_template(app))
        drag(app, 0, 260)
        drag(app, 1, width - 320)
        self.assertEqual(grid_template(app), "260px 4px 1fr 4px 320px")

    def test_about_opens_and_closes_only_with_its_button(self):
        app = self.app
        click(app, ".toolbar .btn-secondary")
        wait_until(lambda: app.js("return document.querySelectorAll('.modal-overlay').length") == 1, what="About")
        self.assertEqual(app.js("return document.querySelector('.modal-header h2').textContent"), "ZARVEL")
        self.assertEqual(app.js("return document.querySelector('.modal-body img').naturalWidth"), 128)
        app.screenshot("page-about.png")
        app.key("Escape")
        self.assertEqual(app.js("return document.querySelectorAll('.modal-overlay').length"), 1)
        click(app, ".modal-footer button")
        self.assertEqual(app.js("return document.querySelectorAll('.modal-overlay').length"), 0)


class Theme(unittest.TestCase):
    def test_toggle_applies_at_once_and_survives_a_restart(self):
        home = tempfile.mkdtemp(prefix="zarvel-e2e-home-")
        env = {"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data")}
        try:
            with App(env=env) as app:
                wait_mounted(app)
                self.assertFalse(app.js("return document.documentElement.classList.contains('dark')"))
                app.screenshot("page-light.png")
                click(app, 'button[title="Toggle Dark Mode"]')
                self.assertTrue(app.js("return document.documentElement.classList.contains('dark')"))
                self.assertEqual(app.js("return localStorage.getItem('theme')"), "dark")
                self.assertEqual(app.js("return getComputedStyle(document.body).backgroundColor"),
                                 "rgb(15, 23, 42)")
                app.screenshot("page-dark.png")
                time.sleep(1.5)  # local storage reaches the disk shortly after the write
            with App(env=env) as app:
                wait_mounted(app)
                self.assertTrue(app.js("return document.documentElement.classList.contains('dark')"))
        finally:
            shutil.rmtree(home, ignore_errors=True)


class FontEvents(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-page-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def open_ufo(self, app, path):
        app.listen("font-loaded")
        app.key("ctrl+o")
        compile_helpers.answer_file_dialog(app, path)
        return app.wait_for_event("font-loaded", timeout=30)[0]

    def test_opening_the_sample_fills_the_font_line(self):
        ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, ufo)
        with App() as app:
            wait_mounted(app)
            info = self.open_ufo(app, ufo)
            expected = f"{info['familyname']} - {info['stylename']}"
            line = wait_until(lambda: app.js("const e = document.querySelector('.font-info-text');"
                                             "return e && e.textContent"), what="the font line")
            self.assertEqual(line, expected)
            self.assertEqual(app.js("return document.querySelectorAll('.error-toast').length"), 0)
            app.screenshot("page-font-loaded.png")

    def test_a_feature_file_that_does_not_parse_shows_the_toast(self):
        ufo = os.path.join(self.work, "Broken.ufo")
        shutil.copytree(SAMPLE_UFO, ufo)
        with open(os.path.join(ufo, "features.fea"), "w", encoding="utf-8") as f:
            f.write("feature liga {\n  sub f i by ;\n} liga;\n")
        with App() as app:
            wait_mounted(app)
            info = self.open_ufo(app, ufo)
            self.assertTrue(info["feaerror"].startswith("Parse error: "))
            toast = wait_until(lambda: app.js("const e = document.querySelector('.error-toast');"
                                              "return e && e.textContent"), what="the toast")
            self.assertEqual(toast, "Compilation Error " + info["feaerror"])
            app.screenshot("page-parse-error.png")


class BridgeEvents(unittest.TestCase):
    """The page's handlers through the real bridge, without the menus and dialogs in between."""

    def test_font_loaded_events_update_the_toast_and_the_font_line(self):
        payload = {"path": "/x/Sample.ufo", "familyname": "Sample", "stylename": "Bold", "glyphcount": 1,
                   "glyphnames": ["a"], "languagesystems": [], "features": [], "lookups": [],
                   "feacontent": "feature liga {", "feaerror": "Parse error: broken"}
        with App() as app:
            wait_mounted(app)
            app.emit("font-loaded", payload)
            toast = wait_until(lambda: app.js("const e = document.querySelector('.error-toast');"
                                              "return e && e.textContent"), what="the toast")
            self.assertEqual(toast, "Compilation Error Parse error: broken")
            self.assertEqual(app.js("return document.querySelector('.font-info-text').textContent"), "Sample - Bold")
            app.emit("font-loaded", {k: v for k, v in payload.items() if k != "glyphnames"})
            toast = wait_until(lambda: "Deserialization" in (app.js(
                "return document.querySelector('.error-toast').textContent") or "") and app.js(
                "return document.querySelector('.error-toast').textContent"), what="the decode error")
            self.assertIn("Compilation Error Frontend Deserialization Error: ", toast)
            self.assertIn("glyphnames", toast)
            app.emit("font-loaded", dict(payload, feaerror=None))
            wait_until(lambda: app.js("return document.querySelectorAll('.error-toast').length === 0"),
                       what="the toast to go")

    def test_compile_request_without_a_project_completes_with_the_failure_text(self):
        with App() as app:
            wait_mounted(app)
            app.listen("compile-preview-completed")
            app.emit("compile-preview-requested")
            events = app.wait_for_event("compile-preview-completed", timeout=30)
            time.sleep(0.5)
            self.assertEqual(len(app.events("compile-preview-completed")), 1)
        self.assertTrue(events[0].startswith("Compilation Error: JsValue(\""), events[0])


class CompileRequest(unittest.TestCase):
    def test_menu_request_reaches_the_page_which_reports_the_failure(self):
        with App() as app:
            wait_mounted(app)
            app.listen("compile-preview-completed")
            app.key("ctrl+p")
            # No project is open: the command rejects and only the page sends the outcome.
            events = app.wait_for_event("compile-preview-completed", timeout=30)
            time.sleep(0.5)
            self.assertEqual(len(app.events("compile-preview-completed")), 1)
        self.assertTrue(events[0].startswith("Compilation Error: JsValue(\""), events[0])


if __name__ == "__main__":
    unittest.main()
