"""Compile and Preview and Export as TTF from the Compile menu, on a small UFO with liga and kern."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import App, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
TINY_UFO = os.path.join(HERE, "..", "compile", "fixtures", "Tiny.ufo")


def answer_file_dialog(app, path):
    """Types `path` into the file dialog that has just opened, and accepts it."""
    app.answer_file_dialog(path)


class CompileMenu(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zarvel-e2e-compile-")
        self.ufo = os.path.join(self.work, "Tiny.ufo")
        shutil.copytree(TINY_UFO, self.ufo)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def open_project(self, app):
        app.listen("font-loaded")
        app.key("ctrl+o")
        answer_file_dialog(app, self.ufo)
        app.wait_for_event("font-loaded", timeout=30)

    def test_compile_and_preview_delivers_the_result_to_the_page(self):
        with App() as app:
            self.open_project(app)
            app.listen("compile-preview-completed")
            app.key("ctrl+p")
            # Once from the command, once passed on by the page.
            events = app.wait_for_event("compile-preview-completed", count=2, timeout=90)
            # the font crosses as raw bytes, not as a list of numbers
            raw = app.js("return window.__zarvelRecorded['compile-preview-completed']"
                         ".map((p) => p.fontBytes instanceof Uint8Array);")
            app.screenshot("compile-preview.png")
        self.assertEqual(raw[:2], [True, True])
        for result in events[:2]:
            self.assertIsInstance(result, dict, result)
            features = {(f["tag"], f["table"]) for f in result["features"]}
            self.assertEqual(features, {("liga", "GSUB"), ("kern", "GPOS")})
            self.assertTrue(all(f["enabled"] is True for f in result["features"]))
            self.assertEqual(result["fontBytes"][:4], [0, 1, 0, 0])
        self.assertEqual(events[0]["fontBytes"], events[1]["fontBytes"])

    def test_export_as_ttf_writes_a_font_that_harfbuzz_shapes(self):
        target = os.path.join(self.work, "exported.ttf")
        with App() as app:
            self.open_project(app)
            app.key("ctrl+shift+t")
            answer_file_dialog(app, target)
            wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, timeout=90,
                       what="the exported font")
            time.sleep(0.5)  # the write is whole once the compile has answered; let it finish
        shaped = subprocess.run(["hb-shape", "--output-format=json", target, "fiAV"],
                                capture_output=True, text=True, check=True).stdout
        glyphs = [g["g"] for g in json.loads(shaped)]
        self.assertEqual(glyphs, ["f_i", "A", "V"])
        kerned = subprocess.run(["hb-shape", target, "fiAV"], capture_output=True, text=True, check=True).stdout
        plain = subprocess.run(["hb-shape", "--features=-liga,-kern", target, "fiAV"],
                               capture_output=True, text=True, check=True).stdout
        self.assertEqual(kerned.strip(), "[f_i=0+520|A=2+520|V=3+600]")
        self.assertEqual(plain.strip(), "[f=0+300|i=1+250|A=2+600|V=3+600]")


if __name__ == "__main__":
    unittest.main()
