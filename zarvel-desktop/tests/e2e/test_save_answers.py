"""Every Save either runs or says why: Ctrl+S pressed while a font of 20,000 glyphs is being chosen
and opened, and a save whose file is over the program's file size limit (`ulimit -f`), which
must fail and leave the font as it was instead of ending the program."""
import os
import resource
import shutil
import tempfile
import unittest

from harness import App, settle, wait_until
from test_exits_leave_nothing import write_large_ufo
from test_page_shell import wait_mounted
from test_project_files import SAMPLE_UFO, own_dialog, read, wait_output

SAVE_CLICKED = "Save clicked!\n"
SAVE_SUCCESS = "\u2705 Save Success: "
SAVE_ERROR = "\u274C Save Error: "
WHILE_OPENING = SAVE_ERROR + "Cannot save while a font is being opened\n"


def tree(root):
    """Every file below `root` with its bytes."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def dismiss_save_failure(app):
    own = app.window_id()
    window = wait_until(lambda: own_dialog(app, "Save Failed", own), timeout=20, what="the Save Failed dialog")
    app.xdotool("windowfocus", "--sync", window)
    settle(0.3)
    app.xdotool("key", "Return")
    wait_until(lambda: own_dialog(app, "Save Failed", own) is None, timeout=10, what="the Save Failed dialog to close")


class SaveAnswers(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-save-answers-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def answers(self, app):
        out, err = app.output()
        return out.count(SAVE_CLICKED), out.count(SAVE_SUCCESS) + err.count(SAVE_ERROR)

    def open_font(self, app, ufo, loaded):
        app.key("ctrl+o")
        app.answer_file_dialog(ufo)
        app.wait_for_event("font-loaded", count=loaded, timeout=120)

    def test_ctrl_s_while_a_large_font_opens_runs_or_says_why(self):
        small = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, small)
        large = os.path.join(self.work, "Large.ufo")
        write_large_ufo(large)
        with App() as app:
            wait_mounted(app)
            app.listen("font-loaded")
            self.open_font(app, small, 2)
            app.key("ctrl+o")
            chooser = app.dialog_window()
            # In the folder dialog, before a folder is chosen: the open has begun.
            app.xdotool("windowfocus", "--sync", chooser)
            settle(0.5)  # the dialog's widgets take focus after mapping
            app.xdotool("key", "--clearmodifiers", "ctrl+s")
            wait_output(app, WHILE_OPENING)
            self.assertEqual(self.answers(app), (1, 1))
            dismiss_save_failure(app)

            # Right after the folder is chosen, while the dialog still checks the choice or the
            # font is read: the key reaches the menu, and the save runs after the open or says why.
            app.xdotool("windowfocus", "--sync", chooser)
            settle(0.3)
            app.xdotool("key", "--clearmodifiers", "ctrl+l")
            settle(0.2)
            app.xdotool("type", "--delay", "5", large)
            settle(0.5)
            app.xdotool("key", "Delete")  # drops an inline completion the entry may have added
            app.xdotool("key", "Return")
            app.xdotool("key", "--clearmodifiers", "ctrl+s")
            wait_until(lambda: self.answers(app) == (2, 2), timeout=120, what="the second save's answer")
            if app.output()[1].count(WHILE_OPENING) == 2:
                dismiss_save_failure(app)
            for _ in range(3):  # the first Return may only have closed the entry's completion
                if not app.dialog_open(chooser):
                    break
                app.xdotool("windowfocus", "--sync", chooser)
                app.xdotool("key", "Return")
                settle(1)
            app.wait_for_event("font-loaded", count=4, timeout=120)
            self.assertEqual(app.events("font-loaded")[-1]["path"], large)
        self.assertEqual(read(os.path.join(small, "features.fea")), read(os.path.join(SAMPLE_UFO, "features.fea")))

    def test_a_file_over_the_size_limit_fails_the_save_and_the_font_stays(self):
        ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, ufo)
        with App() as app:
            wait_mounted(app)
            app.listen("font-loaded")
            # The limit is the program's alone (its web processes started without it), and the
            # files its output goes to must stay below it: a feature text past both, in comments
            # that nothing traces.
            output_bytes = max(os.path.getsize(os.path.join(app.workdir, name)) for name in ("stdout", "stderr"))
            limit = output_bytes + (4 << 20)
            comment = "# " + "x" * 78 + "\n"
            features = "languagesystem DFLT dflt;\n" + comment * ((limit + (1 << 20)) // len(comment))
            with open(os.path.join(ufo, "features.fea"), "w", encoding="utf-8") as f:
                f.write(features)
            before = tree(self.work)
            self.open_font(app, ufo, 2)
            resource.prlimit(app.proc.pid, resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))
            app.key("ctrl+s")
            wait_output(app, SAVE_ERROR + "failed to write feature.fea file: File too large (os error 27)\n", timeout=60)
            self.assertIsNone(app.proc.poll(), "the program is still running")
            dismiss_save_failure(app)
            resource.prlimit(app.proc.pid, resource.RLIMIT_FSIZE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        self.assertEqual(tree(self.work), before)


if __name__ == "__main__":
    unittest.main()
