"""The font project through the real menus, accelerators and GTK dialogs: open, edit, save,
save as, save and reload, and the confirmations when closing or exiting with unsaved changes."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import App, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_UFO = os.path.join(HERE, "..", "..", "..", "examples", "Sample.ufo")

# Where the File menu's entries sit in the window (the menu bar is at the top).
FILE_MENU = (20, 10)
OPEN_ITEM = (60, 37)

EDITED = "languagesystem DFLT dflt;\n\nfeature liga {\n    sub f i by f_i;\n} liga;\n"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def fonttools_reads(ufo):
    """fontTools' own reader validates the folder; answers (family name, feature text)."""
    script = ("import sys; from fontTools.ufoLib import UFOReader\n"
              "r = UFOReader(sys.argv[1], validate=True)\n"
              "class Info: pass\n"
              "i = Info(); r.readInfo(i); r.getGlyphSet().keys()\n"
              "print(i.familyName); print(r.readFeatures(), end='')")
    out = subprocess.run(["/usr/bin/python3", "-c", script, ufo], capture_output=True, text=True, check=True).stdout
    family, features = out.split("\n", 1)
    return family, features


def own_dialog(app, title, own=None):
    """Our visible window with that title other than the main one, or None."""
    own = own or app.window_id()
    for window in app.xdotool("search", "--all", "--onlyvisible", "--pid", str(app.proc.pid), "--name", title).split():
        if window and window != own:
            return window
    return None


def answer_file_dialog(app, path, screenshot=None):
    app.dialog_window()
    time.sleep(0.5)
    if screenshot:
        app.screenshot(screenshot)
    app.answer_file_dialog(path)


def answer_question(app, title, yes, screenshot):
    """Answers the Yes/No message dialog with that title by its button's mnemonic."""
    own = app.window_id()
    window = wait_until(lambda: own_dialog(app, title, own), timeout=20, what=f"the dialog {title!r}")
    time.sleep(0.3)
    app.screenshot(screenshot)
    app.xdotool("windowfocus", "--sync", window)
    time.sleep(0.3)
    app.xdotool("key", "--clearmodifiers", "alt+y" if yes else "alt+n")
    wait_until(lambda: app.proc.poll() is not None or own_dialog(app, title, own) is None, timeout=10,
               what=f"the dialog {title!r} to close")


def set_editor_text(app, text):
    """Replaces the editor's whole text as a paste does: the text box's own input event. Saves and
    the unsaved-changes questions go by the editor's text, not by texts pushed to the native side."""
    script = ("const t = document.querySelector('.editor-container textarea'); if (!t) return false;"
              "t.value = arguments[0]; t.dispatchEvent(new Event('input', {bubbles: true})); return true;")
    wait_until(lambda: app.js(script, text), timeout=30, what="the editor's text box")


def wait_output(app, text, timeout=30):
    return wait_until(lambda: text in "".join(app.output()), timeout=timeout, what=repr(text))


class ProjectFiles(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-project-")
        self.ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.ufo)
        self.original = read(os.path.join(self.ufo, "features.fea"))

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def open_from_menu(self, app):
        """File > Open UFO... with the mouse, then the folder picker."""
        app.listen("font-loaded")
        window = app.window_id()
        app.xdotool("mousemove", "--window", window, *map(str, FILE_MENU))
        app.xdotool("click", "1")
        time.sleep(0.5)
        app.screenshot("project-file-menu.png")
        app.xdotool("mousemove", "--window", window, *map(str, OPEN_ITEM))
        app.xdotool("click", "1")
        app.xdotool("mousemove", "1500", "950")  # out of the dialog's way
        answer_file_dialog(app, self.ufo, screenshot="project-open-dialog.png")
        return app.wait_for_event("font-loaded", count=2, timeout=30)

    def edit(self, app, text):
        set_editor_text(app, text)
        self.assertTrue(app.invoke("check_unsaved_changes"))

    def test_open_edit_save_save_as_and_reload(self):
        renamed = os.path.join(self.work, "Renamed.ufo")
        copy = os.path.join(self.work, "Copy.ufo")
        with App() as app:
            events = self.open_from_menu(app)
            app.screenshot("project-opened.png")
            # Once from the loader, once from the menu task: the same summary.
            self.assertEqual(len(events), 2)
            self.assertEqual(events[0], events[1])
            info = events[0]
            self.assertEqual(info["path"], self.ufo)
            self.assertEqual((info["familyname"], info["stylename"]), ("Zarvel Sample", "Regular"))
            self.assertEqual(info["glyphcount"], 13)
            self.assertEqual(info["feacontent"], self.original)
            self.assertIsNone(info["feaerror"])
            self.assertEqual([(s["script"], s["language"]) for s in info["languagesystems"]],
                             [("DFLT", "dflt"), ("latn", "dflt"), ("latn", "TRK")])
            self.assertEqual([f["name"] for f in info["features"]], ["liga", "kern", "mark", "mkmk"])

            self.edit(app, EDITED)
            app.key("ctrl+s")
            wait_output(app, "\u2705 Save Success: Successfully updated " + self.ufo + "\n")
            self.assertIn("Save clicked!\n", app.output()[0])
            self.assertEqual(read(os.path.join(self.ufo, "features.fea")), EDITED)
            self.assertFalse(app.invoke("check_unsaved_changes"))
            self.assertEqual(fonttools_reads(self.ufo), ("Zarvel Sample", EDITED))

            # Save As from the page with new names; the dialog is the same native one.
            app.js("window.__saveAs = window.__ZARVEL__.core.invoke('save_ufo_as', "
                   "{familyname: 'Zarvel Renamed', stylename: 'Bold'}).then(v => v, e => 'rejected: ' + e);")
            answer_file_dialog(app, renamed, screenshot="project-save-as-dialog.png")
            answer = app.js_async("return await window.__saveAs;")
            self.assertEqual(answer, "Saved as " + renamed)
            self.assertEqual(fonttools_reads(renamed), ("Zarvel Renamed", EDITED))

            # Save As from the menu keeps the names; the project moves with each Save As.
            app.key("ctrl+shift+s")
            answer_file_dialog(app, copy)
            wait_until(lambda: os.path.exists(os.path.join(copy, "metainfo.plist")), what="the copy")
            time.sleep(0.5)
            self.assertEqual(fonttools_reads(copy), ("Zarvel Renamed", EDITED))

            self.edit(app, EDITED + "\n# reloaded\n")
            before = len(app.events("font-loaded"))
            app.key("ctrl+shift+r")
            wait_output(app, "\u2705 Success: Saved and reloaded: " + copy + "\n")
            reloaded = app.wait_for_event("font-loaded", count=before + 1)[-1]
            self.assertEqual(reloaded["path"], copy)
            self.assertEqual(reloaded["feacontent"], EDITED + "\n# reloaded\n")
            stdout = app.output()[0]
            trace = stdout[stdout.index("DEBUG: Save and Reload clicked!"):]
            expected = ["DEBUG: Save and Reload clicked!",
                        "DEBUG: [1] save_and_reload triggered",
                        "DEBUG: [2] Attempting to lock state for path retrieval...",
                        f"DEBUG: [3] Path found: {copy}. FEA content present: true",
                        f"DEBUG: [4] Writing FEA to {copy}/features.fea",
                        "DEBUG: [5] Loading UFO for save operation...",
                        "DEBUG: [6] Saving UFO to disk...",
                        "DEBUG: [7] Locking state to reset modified flag...",
                        "DEBUG: [8] fea_modified set to false",
                        "DEBUG: [9] Starting internal reload logic...",
                        "DEBUG: [10] Reload successful",
                        f"\u2705 Success: Saved and reloaded: {copy}"]
            self.assertEqual([line for line in trace.splitlines() if line.startswith(("DEBUG", "\u2705"))][:12],
                             expected)
        # The files saved earlier are untouched by the later saves.
        self.assertEqual(read(os.path.join(self.ufo, "features.fea")), EDITED)
        self.assertEqual(read(os.path.join(renamed, "features.fea")), EDITED)
        self.assertEqual(read(os.path.join(copy, "features.fea")), EDITED + "\n# reloaded\n")

    def test_close_with_unsaved_changes_answer_no_discards(self):
        with App() as app:
            self.open_from_menu(app)
            self.edit(app, EDITED)
            app.close_window()
            answer_question(app, "Unsaved Changes", yes=False, screenshot="project-close-dialog.png")
            self.assertEqual(app.wait_exit(20), 0)
        self.assertEqual(read(os.path.join(self.ufo, "features.fea")), self.original)

    def test_close_with_unsaved_changes_answer_yes_saves(self):
        with App() as app:
            self.open_from_menu(app)
            self.edit(app, EDITED)
            app.close_window()
            answer_question(app, "Unsaved Changes", yes=True, screenshot="project-close-dialog-yes.png")
            self.assertEqual(app.wait_exit(30), 0)
        self.assertEqual(read(os.path.join(self.ufo, "features.fea")), EDITED)

    def test_close_answer_yes_without_project_keeps_the_window(self):
        with App() as app:
            set_editor_text(app, "x")
            app.close_window()
            answer_question(app, "Unsaved Changes", yes=True, screenshot="project-close-no-project.png")
            # The save failed: the window says why and stays.
            wait_until(lambda: own_dialog(app, "Save Failed"), timeout=20, what="the save failure")
            app.screenshot("project-close-save-failed.png")
            app.answer_message_dialog("ok")
            self.assertIsNone(app.proc.poll())
            self.assertTrue(app.invoke("check_unsaved_changes"))

    def test_exit_with_ctrl_q(self):
        with App() as app:
            self.open_from_menu(app)
            self.edit(app, EDITED)
            app.key("ctrl+q")
            answer_question(app, "Exit ZARVEL", yes=False, screenshot="project-exit-dialog.png")
            self.assertEqual(app.wait_exit(20), 0)
        self.assertEqual(read(os.path.join(self.ufo, "features.fea")), self.original)

    def test_exit_without_changes_asks_nothing(self):
        with App() as app:
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(20), 0)
        self.assertNotIn("Unsaved", app.stdout + app.stderr)

    def test_compile_menu_requests_and_otf_notice(self):
        with App() as app:
            app.listen("compile-preview-requested")
            app.key("ctrl+shift+o")
            wait_until(lambda: own_dialog(app, "Feature Not Available"), timeout=20, what="the OTF notice")
            time.sleep(0.3)
            app.screenshot("project-otf-notice.png")
            app.answer_message_dialog("ok")
            app.key("ctrl+p")
            self.assertEqual(app.wait_for_event("compile-preview-requested"), [None])
            self.assertIn("Menu clicked: ", app.output()[0])


if __name__ == "__main__":
    unittest.main()
