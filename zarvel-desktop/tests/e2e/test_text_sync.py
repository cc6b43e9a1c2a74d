"""What is saved, reloaded, carried to another font or asked about is the text the editor shows,
with real keys typed into a large file or into a page slowed on purpose and a request right after
the last key; a font's file never gets the text of another font or of a page that shows none; and
the unsaved-changes question comes only for real changes."""
import os
import shutil
import tempfile
import unittest

import test_compile_export as compile_helpers
from harness import App, load_factor, wait_until
from test_editor import STATUS, VALUE, click_button, open_ufo, press, type_text, wait_js
from test_page_shell import click, wait_mounted
from test_project_files import SAMPLE_UFO, answer_question, own_dialog, read, set_editor_text, wait_output

# Every key costs the page this long on top of its own work, so keys queue up in front of it.
SLOW_KEYS = """
window.addEventListener('keydown', () => {
  const end = performance.now() + arguments[0];
  while (performance.now() < end) {}
}, true);
return null;
"""


# Keeps the page's thread busy for arguments[0] ms as the next event reaches the page, before the
# bridge hands it to the listeners (the bridge marks each arrival).
STALL_AT_NEXT_EVENT = """
const busy_ms = arguments[0];
const mark = performance.mark.bind(performance);
performance.mark = (name, ...rest) => {
  if (name === 'bridge-event-arrived') {
    performance.mark = mark;
    const end = performance.now() + busy_ms;
    while (performance.now() < end) {}
  }
  return mark(name, ...rest);
};
return null;
"""
FONT_LOADED_LOG = "CONSOLE LOG FONT-LOADED EVENT RECEIVED!"


def large_feature_file(lines):
    rules = "".join(f"lookup L{n} {{\n    sub a by b; # row {n}\n}} L{n};\n" for n in range(lines // 3))
    return "languagesystem DFLT dflt;\n" + rules


def editor_at_end(app):
    click(app, ".editor-container textarea")
    app.js("const t = document.querySelector('.editor-container textarea');"
           "t.focus(); t.setSelectionRange(t.value.length, t.value.length); return null;")


class TextSync(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-text-sync-")
        self.ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.ufo)
        self.fea = os.path.join(self.ufo, "features.fea")
        self.original = read(self.fea)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def open(self, app, path=None, slow_ms=0):
        wait_mounted(app)
        open_ufo(app, path or self.ufo)
        wait_js(app, STATUS, "Status: Loaded FEA content", "the loaded status", timeout=120)
        if slow_ms:
            app.js(SLOW_KEYS, slow_ms)
        editor_at_end(app)

    def saves_done(self, app):
        return "".join(app.output()).count("\u2705 Save Success: ")

    def test_save_right_after_the_last_key_writes_every_key(self):
        write_large = large_feature_file(20000)
        with open(self.fea, "w", encoding="utf-8") as f:
            f.write(write_large)
        with App() as app:
            self.open(app, slow_ms=60)
            type_text(app, "\n# typed fast")
            press(app, "ctrl+s")
            wait_output(app, "\u2705 Save Success: Successfully updated " + self.ufo + "\n", timeout=120)
            app.screenshot("text-sync-saved.png")
            self.assertEqual(read(self.fea), write_large + "\n# typed fast")
            self.assertFalse(app.invoke("check_unsaved_changes"))

            # Keys typed while the save runs stay unsaved, and a second save right after them wins.
            type_text(app, " A")
            press(app, "ctrl+s")
            type_text(app, "B")
            wait_until(lambda: self.saves_done(app) == 2, timeout=120, what="the second save")
            wait_js(app, VALUE, write_large + "\n# typed fast AB", "the key typed after the save", timeout=120)
            self.assertEqual(read(self.fea), write_large + "\n# typed fast A")
            self.assertTrue(app.invoke("check_unsaved_changes"))
            press(app, "ctrl+s")
            type_text(app, "C")
            press(app, "ctrl+s")
            wait_until(lambda: self.saves_done(app) == 4, timeout=120, what="the last two saves")
            self.assertEqual(read(self.fea), write_large + "\n# typed fast ABC")
            self.assertFalse(app.invoke("check_unsaved_changes"))

    def test_questions_come_only_for_real_changes(self):
        # Open, open again, close: nothing to ask.
        with App() as app:
            self.open(app)
            for _ in range(2):
                before = len(app.events("font-loaded"))
                app.key("ctrl+o")
                compile_helpers.answer_file_dialog(app, self.ufo)
                app.wait_for_event("font-loaded", count=before + 2, timeout=30)
            self.assertFalse(app.invoke("check_unsaved_changes"))
            app.close_window()
            self.assertEqual(app.wait_exit(30), 0)
        self.assertNotIn("Unsaved Changes", app.stdout + app.stderr)
        self.assertEqual(read(self.fea), self.original)

        # An edit asks; undoing it back to the loaded text asks nothing.
        with App() as app:
            self.open(app)
            type_text(app, "# edit")
            app.close_window()
            wait_until(lambda: own_dialog(app, "Unsaved Changes"), timeout=30, what="the close question")
            app.screenshot("text-sync-close-question.png")
            app.answer_message_dialog("dismiss")
            wait_until(lambda: not own_dialog(app, "Unsaved Changes"), timeout=10, what="the question to go")
            for _ in range(len("# edit")):
                click_button(app, "Undo")
            wait_js(app, VALUE, self.original, "the undone text")
            app.close_window()
            self.assertEqual(app.wait_exit(30), 0)
        self.assertEqual(read(self.fea), self.original)

        # A saved edit asks nothing.
        with App() as app:
            self.open(app)
            type_text(app, "# saved edit")
            press(app, "ctrl+s")
            wait_output(app, "\u2705 Save Success: ")
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(30), 0)
        self.assertEqual(read(self.fea), self.original + "# saved edit")

    def test_save_and_reload_keeps_keys_typed_while_it_runs(self):
        with App() as app:
            self.open(app, slow_ms=80)
            before = len(app.events("font-loaded"))
            type_text(app, "# saved")
            press(app, "ctrl+shift+r")
            type_text(app, " and typed on")
            wait_output(app, "\u2705 Success: Saved and reloaded: " + self.ufo + "\n", timeout=120)
            app.wait_for_event("font-loaded", count=before + 1, timeout=30)
            wait_js(app, VALUE, self.original + "# saved and typed on", "every key in the editor")
            self.assertEqual(read(self.fea), self.original + "# saved")
            wait_until(lambda: app.invoke("check_unsaved_changes"), timeout=30, what="the keys to count as unsaved")
            press(app, "ctrl+s")
            wait_output(app, "\u2705 Save Success: ")
        self.assertEqual(read(self.fea), self.original + "# saved and typed on")

    def test_keys_typed_before_an_open_belong_to_the_font_they_were_typed_into(self):
        other = os.path.join(self.work, "Other.ufo")
        shutil.copytree(SAMPLE_UFO, other)
        with App() as app:
            self.open(app, slow_ms=80)
            type_text(app, "# for the first font")
            app.key("ctrl+o")
            answer_question(app, "Unsaved Changes", yes=True, screenshot="text-sync-open-question.png")
            compile_helpers.answer_file_dialog(app, other)
            wait_until(lambda: app.events("font-loaded")[-1]["path"] == other, timeout=30, what="the other font")
            wait_js(app, VALUE, self.original, "the other font's text")
            self.assertFalse(app.invoke("check_unsaved_changes"))
            press(app, "ctrl+s")
            wait_output(app, "\u2705 Save Success: Successfully updated " + other + "\n")
        self.assertEqual(read(self.fea), self.original + "# for the first font")
        self.assertEqual(read(os.path.join(other, "features.fea")), self.original)

    def test_a_save_as_soon_as_another_font_is_open_writes_that_fonts_own_text(self):
        # The page stalls as the other font's "font-loaded" reaches it, so the save starts before
        # the page has shown that font. The native side sent the event before the save could
        # start, and the page answers only after it has handled the events sent before the request.
        other = os.path.join(self.work, "Other.ufo")
        shutil.copytree(SAMPLE_UFO, other)
        other_text = self.original + "# the other font's own text\n"
        with open(os.path.join(other, "features.fea"), "w", encoding="utf-8") as f:
            f.write(other_text)
        marks = os.path.join(self.work, "marks.txt")
        posted = lambda: read(marks).count("event-posted ") if os.path.exists(marks) else 0
        shown = lambda: "".join(app.output()).count(FONT_LOADED_LOG)
        with App(env={"ZARVEL_TIMING_MARKS": marks}) as app:
            self.open(app)
            wait_until(lambda: shown() == 2, timeout=30, what="both deliveries of the first font")
            sent_before = posted()
            # Long enough for the steps below on a busy machine, short of the save's 30 seconds.
            app.js(STALL_AT_NEXT_EVENT, int(min(25, 6 * load_factor()) * 1000))
            app.key("ctrl+o")
            compile_helpers.answer_file_dialog(app, other)
            # Both deliveries of the open are on their way: the open has ended.
            wait_until(lambda: posted() == sent_before + 2, timeout=30, what="the other font's font-loaded")
            press(app, "ctrl+s")
            wait_output(app, "Save clicked!\n")
            self.assertEqual(shown(), 2, "the page showed the other font before the save started")
            wait_output(app, "\u2705 Save Success: Successfully updated " + other + "\n", timeout=120)
            wait_js(app, VALUE, other_text, "the other font's text in the editor")
        self.assertEqual(read(os.path.join(other, "features.fea")), other_text)
        self.assertEqual(read(self.fea), self.original)

    def test_a_page_reloaded_meanwhile_never_empties_the_font(self):
        # The web view's context menu offers Reload: the new page shows no font, and its empty
        # editor holds none of this font's text.
        with App() as app:
            self.open(app)
            type_text(app, "# typed before the reload")
            wait_until(lambda: app.invoke("check_unsaved_changes"), timeout=30, what="the edit")
            app.js("window.__replaced = false; location.reload();")
            wait_until(lambda: app.js_while_replaced("return window.__replaced === undefined && "
                                                     "document.readyState === 'complete' && "
                                                     "!!document.querySelector('.editor-container textarea');"),
                       timeout=60, what="the page reloaded")
            self.assertEqual(app.js(VALUE), "")
            press(app, "ctrl+s")
            wait_output(app, "\u2705 Save Success: Successfully updated " + self.ufo + "\n")
        self.assertEqual(read(self.fea), self.original + "# typed before the reload")

    def test_compile_right_after_the_last_key_compiles_every_key(self):
        with App() as app:
            self.open(app, slow_ms=80)
            set_editor_text(app, self.original + "\nfeature liga { sub f i by f_i")
            editor_at_end(app)
            app.listen("compile-preview-completed")
            # Only the last key makes the text whole: any text pushed before it fails to compile.
            type_text(app, "; } liga;")
            press(app, "ctrl+p")
            outcome = app.wait_for_event("compile-preview-completed", timeout=120)[0]
            app.screenshot("text-sync-compile.png")
            self.assertIsInstance(outcome, dict, outcome)
            self.assertIn("liga", [feature["tag"] for feature in outcome["features"]])

    def test_a_page_that_cannot_answer_fails_the_save_with_a_message(self):
        with App() as app:
            self.open(app)
            type_text(app, "# typed")
            wait_until(lambda: app.invoke("check_unsaved_changes"), timeout=30, what="the edit")
            # A key that keeps the page's thread busy far longer than a save waits for its text.
            app.js("window.addEventListener('keydown', (e) => { if (e.key !== 'F2') return;"
                   "const end = performance.now() + 45000; while (performance.now() < end) {} }, true); return null;")
            press(app, "F2")
            press(app, "ctrl+s")
            wait_until(lambda: own_dialog(app, "Save Failed"), timeout=120, what="the save failure")
            app.screenshot("text-sync-save-timed-out.png")
            app.answer_message_dialog("ok")
            wait_output(app, "\u274C Save Error: The editor did not respond for 30 seconds; nothing was written\n")
            self.assertEqual(read(self.fea), self.original)
            # Once the page is back, saving works again.
            wait_until(lambda: app.js("return 1") == 1, timeout=30, what="the page to answer again")
            press(app, "ctrl+s")
            wait_output(app, "\u2705 Save Success: ")
        self.assertEqual(read(self.fea), self.original + "# typed")


if __name__ == "__main__":
    unittest.main()
