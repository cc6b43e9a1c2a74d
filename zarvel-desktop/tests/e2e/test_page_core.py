"""The page's own core in the real window on names longer than a model text keeps in place (16
bytes and more), which once aborted the page's WebAssembly build: Run Parser and Validate answer,
call after call."""
import os
import shutil
import tempfile
import unittest

from harness import App
from test_editor import SAMPLE_UFO, STATUS, VALUE, click_button, open_ufo, press, type_text, wait_js
from test_page_shell import click, wait_mounted

LOOKUP = "lookup_" + "b" * 33  # 40 bytes
TEXT = (f"languagesystem DFLT dflt;\n@class_of_sixteen = [a b];\n"
        f"feature liga {{ sub [aaaaaaaaaaaaaaaa] by b; }} liga;\n"
        f"lookup {LOOKUP} {{ sub @class_of_sixteen by c; }} {LOOKUP};\n"
        f"feature calt {{ lookup {LOOKUP}; }} calt;\n")


class PageCoreOnLongNames(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-core-")
        self.ufo = os.path.join(self.work, "Sample.ufo")
        shutil.copytree(SAMPLE_UFO, self.ufo)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_checks_answer_on_long_names(self):
        with App() as app:
            wait_mounted(app)
            open_ufo(app, self.ufo)
            wait_js(app, STATUS, "Status: Loaded FEA content", "the loaded status")
            click(app, ".editor-container textarea")
            press(app, "ctrl+a")
            type_text(app, TEXT)
            wait_js(app, VALUE, TEXT, "the typed text")
            for _ in range(2):
                click_button(app, "Run Parser")
                wait_js(app, STATUS, "Status: Success! Parsed 2 features, 1 lookups.", "the parser status")
                click_button(app, "Validate")
                wait_js(app, STATUS, "Status: Validation Successful: No errors found.", "the validation status")
            app.screenshot("page-core-long-names.png")


if __name__ == "__main__":
    unittest.main()
