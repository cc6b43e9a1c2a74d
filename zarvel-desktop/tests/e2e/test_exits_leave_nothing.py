"""Every way out right after a save leaves nothing beside the font: a save answers before the
folder it replaced is removed, and the program waits for that removal before it ends. The font
has 20,000 glyphs, so the removal takes long enough to be cut short by an exit that does not
wait."""
import os
import shutil
import signal
import tempfile
import unittest

from harness import App, wait_until
from test_project_files import EDITED, answer_question, read, set_editor_text

GLYPHS = 20_000
GLIF = """<?xml version="1.0" encoding="UTF-8"?>
<glyph name="{name}" format="2">
  <advance width="500"/>
  <unicode hex="{code:04X}"/>
  <outline>
    <contour>
      <point x="0" y="0" type="line"/>
      <point x="500" y="0" type="line"/>
      <point x="500" y="{height}" type="line"/>
      <point x="0" y="{height}" type="line"/>
    </contour>
  </outline>
</glyph>
"""


def plist(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0">\n' + body + "\n</plist>\n")


def write_large_ufo(path):
    glyphs = os.path.join(path, "glyphs")
    os.makedirs(glyphs)
    names = [f"g{i:05d}" for i in range(GLYPHS)]
    for i, name in enumerate(names):
        with open(os.path.join(glyphs, name + ".glif"), "w") as f:
            f.write(GLIF.format(name=name, code=0x4E00 + i, height=100 + i % 600))
    entries = "".join(f"<key>{n}</key><string>{n}.glif</string>" for n in names)
    files = {
        "metainfo.plist": "<dict><key>creator</key><string>test</string><key>formatVersion</key><integer>3</integer></dict>",
        "fontinfo.plist": "<dict><key>familyName</key><string>Large</string><key>styleName</key><string>Regular</string>"
                          "<key>unitsPerEm</key><integer>1000</integer></dict>",
        "layercontents.plist": "<array><array><string>public.default</string><string>glyphs</string></array></array>",
        os.path.join("glyphs", "contents.plist"): "<dict>" + entries + "</dict>",
    }
    for name, body in files.items():
        with open(os.path.join(path, name), "w") as f:
            f.write(plist(body))
    with open(os.path.join(path, "features.fea"), "w") as f:
        f.write("languagesystem DFLT dflt;\n")


class ExitsLeaveNothing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.source = tempfile.mkdtemp(prefix="zarvel-e2e-large-")
        write_large_ufo(os.path.join(cls.source, "Large.ufo"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.source, ignore_errors=True)

    def fresh_copy(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-exits-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.ufo = os.path.join(self.work, "Large.ufo")
        shutil.copytree(os.path.join(self.source, "Large.ufo"), self.ufo)

    def open_and_edit(self, app):
        app.listen("font-loaded")
        app.key("ctrl+o")
        app.answer_file_dialog(self.ufo)
        app.wait_for_event("font-loaded", count=2, timeout=60)
        # Saves and the questions take the editor's own text, so the edit goes into the editor.
        set_editor_text(app, EDITED)
        wait_until(lambda: app.invoke("check_unsaved_changes"), timeout=60, what="the edit to count as unsaved")

    def saved_then(self, leave):
        """Saves, then at once leaves with `leave`."""
        def run(app):
            self.assertEqual(app.invoke("save_ufo"), "Successfully updated " + self.ufo)
            leave(app)
        return run

    def asked_then(self, ask):
        """Answers Yes to the question that `ask` raises."""
        def run(app):
            ask(app)
            answer_question(app, "Unsaved Changes" if ask is close else "Exit ZARVEL", yes=True,
                            screenshot="exits-question.png")
        return run

    def test_no_copy_of_the_old_font_stays_beside_it(self):
        # The window closed (after its question), the Exit menu (after its question) and a
        # signal: the three ways the event loop ends. (Removing what a test saved is slow: every
        # file was forced to the disk.)
        cases = [
            ("close, Yes", self.asked_then(close), 0),
            ("Exit, Yes", self.asked_then(quit_key), 0),
            ("save, then a termination signal", self.saved_then(terminate), 128 + signal.SIGTERM),
        ]
        for name, leave, code in cases:
            with self.subTest(name):
                self.fresh_copy()
                with App() as app:
                    self.open_and_edit(app)
                    leave(app)
                    self.assertEqual(app.wait_exit(120), code)
                self.assertEqual(read(os.path.join(self.ufo, "features.fea")), EDITED)
                self.assertEqual(sorted(os.listdir(self.work)), ["Large.ufo"])
                self.assertEqual(len(os.listdir(os.path.join(self.ufo, "glyphs"))), GLYPHS + 1)


def close(app):
    app.close_window()


def quit_key(app):
    app.key("ctrl+q")


def terminate(app):
    app.proc.send_signal(signal.SIGTERM)


if __name__ == "__main__":
    unittest.main()
