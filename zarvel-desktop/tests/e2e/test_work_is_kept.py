"""The user's work through failures in the real window: a failed open, a font without a feature
file, dismissed confirmations, failures shown in dialogs, and compiles that never end."""
import os
import resource
import shutil
import subprocess
import tempfile
import unittest

from harness import App, InvokeError, WebDriverError, wait_until
from test_project_files import EDITED, SAMPLE_UFO, answer_question, own_dialog, read, set_editor_text, wait_output


def processes_with(text):
    """Pids of the processes whose command line contains `text`."""
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/cmdline", "rb") as f:
                if text.encode() in f.read():
                    pids.append(int(name))
        except OSError:
            pass
    return pids


def is_gone(pid):
    """Ended: no such process, or one that only waits to be reaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def dead_pid():
    child = subprocess.Popen(["/bin/true"])
    child.wait()
    return child.pid


class WorkIsKept(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-kept-")
        self.ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.ufo)
        self.original = read(os.path.join(self.ufo, "features.fea"))

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def open_with_ctrl_o(self, app, path, events_before):
        app.key("ctrl+o")
        app.answer_file_dialog(path)
        # Once from the loader, once from the menu task.
        return app.wait_for_event("font-loaded", count=events_before + 2, timeout=30)[-1]

    def open_and_edit(self, app, text):
        app.listen("font-loaded")
        self.open_with_ctrl_o(app, self.ufo, 0)
        set_editor_text(app, text)

    def test_failed_open_keeps_the_project_and_says_why(self):
        plain = os.path.join(self.work, "plain")
        os.mkdir(plain)
        with App() as app:
            self.open_and_edit(app, EDITED)
            app.key("ctrl+o")
            answer_question(app, "Unsaved Changes", yes=False, screenshot="kept-open-question.png")
            app.answer_file_dialog(plain)
            wait_until(lambda: own_dialog(app, "Open Failed"), timeout=30, what="the open failure")
            app.screenshot("kept-open-failed.png")
            app.answer_message_dialog("ok")
            wait_output(app, "\u274C Error: Failed to load UFO: UFO error: ")
            # Still the same project with the same unsaved text.
            self.assertEqual(app.invoke("save_ufo"), "Successfully updated " + self.ufo)
        self.assertEqual(read(os.path.join(self.ufo, "features.fea")), EDITED)
        self.assertEqual(os.listdir(plain), [])

    def test_an_open_that_runs_out_of_memory_says_so(self):
        # A feature file of 50 MB, opened with 300 MB left to the program's data: reading and
        # parsing it needs far more.
        line = "feature liga { sub f i by f_i; } liga;\n"
        with open(os.path.join(self.ufo, "features.fea"), "w") as f:
            f.write("languagesystem DFLT dflt;\n" + line * (50 * 1024 * 1024 // len(line)))
        with App() as app:
            app.listen("font-loaded")
            with open(f"/proc/{app.proc.pid}/status") as f:
                data = next(int(l.split()[1]) * 1024 for l in f if l.startswith("VmData:"))
            limit = data + 300 * 1024 * 1024
            resource.prlimit(app.proc.pid, resource.RLIMIT_DATA, (limit, limit))
            app.key("ctrl+o")
            app.answer_file_dialog(self.ufo)
            wait_until(lambda: app.proc.poll() is not None or own_dialog(app, "Open Failed"), timeout=60,
                       what="the open failure")
            self.assertIsNone(app.proc.poll(), "the program ended; it wrote:\n" + app.output()[1][-4000:])
            app.screenshot("kept-open-out-of-memory.png")
            app.answer_message_dialog("ok")
            self.assertEqual(app.events("font-loaded"), [])
            self.assertIs(app.invoke("check_unsaved_changes"), False)
            self.assertNotIn("task failed", app.output()[1])

    def test_a_feature_file_is_shown_whole_or_the_open_fails_whatever_memory_is_left(self):
        # An open under a limit on the program's address space either shows the whole feature
        # text or fails and says so, the project as it was; an empty editor over a file that has
        # text would be saved over it by the next Ctrl+S. The limits: too little to read the font,
        # and plenty. The limit holds from the folder's choice to the open's end only: the
        # automation session the test drives the window through lives in the same process.
        line = "feature liga { sub f i by f_i; } liga;\n"
        text = "languagesystem DFLT dflt;\n" + line * (4 * 1024 * 1024 // len(line))
        features = os.path.join(self.ufo, "features.fea")
        with open(features, "w") as f:
            f.write(text)
        editor_length = ("const t = document.querySelector('.editor-container textarea');"
                         "return t ? t.value.length : null;")
        loaded_lengths = ("return (window.__zarvelRecorded['font-loaded'] || [])"
                          ".map(p => p.feacontent === null ? null : p.feacontent.length)")

        def loaded(app):
            try:
                return len(app.js(loaded_lengths)) >= 2
            except WebDriverError:
                return False  # the session short of memory itself: asked again

        for extra_mb in (100, 2000):
            with self.subTest(extra_mb=extra_mb), App() as app:
                app.listen("font-loaded")
                app.key("ctrl+o")
                app.dialog_window()
                with open(f"/proc/{app.proc.pid}/status") as f:
                    size = next(int(l.split()[1]) * 1024 for l in f if l.startswith("VmSize:"))
                unlimited = resource.prlimit(app.proc.pid, resource.RLIMIT_AS)
                resource.prlimit(app.proc.pid, resource.RLIMIT_AS, (size + extra_mb * 1024 * 1024, unlimited[1]))
                app.answer_file_dialog(self.ufo)
                outcome = wait_until(
                    lambda: ("ended" if app.proc.poll() is not None else
                             "failed" if own_dialog(app, "Open Failed") else
                             "loaded" if loaded(app) else None),
                    timeout=120, what="the open to end")
                self.assertNotEqual(outcome, "ended", "the program ended; it wrote:\n" + app.output()[1][-4000:])
                resource.prlimit(app.proc.pid, resource.RLIMIT_AS, unlimited)
                if outcome == "failed":
                    app.answer_message_dialog("ok")
                    self.assertEqual(app.js(loaded_lengths), [])
                    with self.assertRaises(InvokeError) as refused:
                        app.invoke("save_ufo")
                    self.assertIn("No UFO loaded", str(refused.exception))
                else:
                    self.assertEqual(app.js(loaded_lengths), [len(text), len(text)])
                    wait_until(lambda: app.js(editor_length) == len(text), timeout=120,
                               what="the whole text in the editor")
                    self.assertEqual(app.invoke("save_ufo"), "Successfully updated " + self.ufo)
                self.assertEqual(read(features), text)

    def test_font_without_feature_file_never_receives_the_earlier_text(self):
        bare = os.path.join(self.work, "Bare.ufo")
        shutil.copytree(SAMPLE_UFO, bare)
        os.remove(os.path.join(bare, "features.fea"))
        with App() as app:
            self.open_and_edit(app, EDITED)
            # Dismissing the question cancels the open: no picker, nothing changes.
            app.key("ctrl+o")
            app.answer_message_dialog("dismiss")
            wait_output(app, "\u274C Error: Open cancelled\n")
            self.assertFalse(app.dialog_open())
            self.assertTrue(app.invoke("check_unsaved_changes"))

            app.key("ctrl+o")
            answer_question(app, "Unsaved Changes", yes=False, screenshot="kept-open-discard.png")
            app.answer_file_dialog(bare)
            info = app.wait_for_event("font-loaded", count=4, timeout=30)[-1]
            self.assertEqual(info["path"], bare)
            self.assertIsNone(info["feacontent"])
            self.assertEqual(app.invoke("save_ufo"), "Successfully updated " + bare)
        self.assertFalse(os.path.exists(os.path.join(bare, "features.fea")))
        self.assertEqual(read(os.path.join(self.ufo, "features.fea")), self.original)

    def test_dismissing_close_or_exit_keeps_the_window_and_the_changes(self):
        with App() as app:
            self.open_and_edit(app, EDITED)
            app.close_window()
            wait_until(lambda: own_dialog(app, "Unsaved Changes"), timeout=20, what="the close question")
            app.answer_message_dialog("dismiss")
            self.assertTrue(app.invoke("check_unsaved_changes"))
            app.key("ctrl+q")
            wait_until(lambda: own_dialog(app, "Exit ZARVEL"), timeout=20, what="the exit question")
            app.answer_message_dialog("dismiss")
            self.assertTrue(app.invoke("check_unsaved_changes"))
            self.assertIsNone(app.proc.poll())
            self.assertEqual(read(os.path.join(self.ufo, "features.fea")), self.original)
            # Yes still saves and closes.
            app.close_window()
            answer_question(app, "Unsaved Changes", yes=True, screenshot="kept-close-yes.png")
            self.assertEqual(app.wait_exit(30), 0)
        self.assertEqual(read(os.path.join(self.ufo, "features.fea")), EDITED)

    def test_menu_failures_are_shown_in_the_window(self):
        with App() as app:
            for keys, title, line in (("ctrl+s", "Save Failed", "\u274C Save Error: No UFO loaded\n"),
                                      ("ctrl+shift+t", "Export Failed", None)):
                app.key(keys)
                wait_until(lambda: own_dialog(app, title), timeout=30, what=repr(title))
                app.screenshot(f"kept-{title.lower().replace(' ', '-')}.png")
                app.answer_message_dialog("ok")
                if line:
                    wait_output(app, line)

    def test_compiles_never_block_saving_and_end_with_the_program(self):
        temp = os.path.join(self.work, "tmp")
        os.mkdir(temp)
        stale = os.path.join(temp, f"zarvel-compile-{dead_pid()}-aBc123")
        os.makedirs(os.path.join(stale, "font.ufo"))
        fifo = os.path.join(self.work, "never-written.fea")
        os.mkfifo(fifo)
        with App(env={"TMPDIR": temp}) as app:
            # What a killed run left behind is swept at start.
            wait_until(lambda: not os.path.exists(stale), timeout=30, what="the stale compile folder to go")
            self.open_and_edit(app, "include(/dev/stdin);\n")
            # Our own input never ends; the compiler must not be reading it.
            try:
                app.invoke("compileandpreview", {"featureTree": None})
            except InvokeError:
                pass  # the page's preview shows the failure

            # Compilers that wait forever for their feature file, more than the compile lane runs at once.
            set_editor_text(app, f"include({fifo});\n")
            app.js("window.__compiles = [0, 1, 2].map(() => window.__ZARVEL__.core.invoke("
                   "'compileandpreview', {featureTree: null}).then(() => 'ok', e => String(e))); return null;")
            marker = os.path.join(temp, "zarvel-compile-")
            compilers = wait_until(lambda: processes_with(marker), timeout=60, what="the compilers to start")
            folders = [name for name in os.listdir(temp) if name.startswith(f"zarvel-compile-{app.proc.pid}-")]
            self.assertTrue(folders)

            # Saving and the close question's state answer while the compiles hang.
            self.assertEqual(app.invoke("save_ufo"), "Successfully updated " + self.ufo)
            self.assertFalse(app.invoke("check_unsaved_changes"))
            app.key("ctrl+q")
            self.assertEqual(app.wait_exit(30), 0)
        for pid in compilers:
            wait_until(lambda: is_gone(pid), timeout=30, what=f"compiler {pid} to end")
        self.assertEqual([name for name in os.listdir(temp) if name.startswith("zarvel-compile-")], [])


if __name__ == "__main__":
    unittest.main()
