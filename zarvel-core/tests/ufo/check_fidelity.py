"""Load-and-save fidelity of our UFO library, judged by readers we did not write.

For each fixture: our tool loads it and saves it to a new folder and over itself. Debian's
fontTools.ufoLib must read the output with validation on, and ufoLib2 must read the same font
before and after. Run with /usr/bin/python3 (the reference modules live there).

usage: check_fidelity.py ROUNDTRIP_TOOL FIXTURE.ufo...
"""
import filecmp
import math
import pathlib
import shutil
import subprocess
import sys
import tempfile

import ufoLib2
from fontTools.pens.recordingPen import RecordingPointPen
from fontTools.ufoLib import UFOReader


class AnyGlyph:
    """Receives whatever readGlyph sets."""


def read_everything_with_fonttools(path):
    reader = UFOReader(path, validate=True)
    info = AnyGlyph()
    reader.readInfo(info)
    reader.readGroups()
    reader.readKerning()
    reader.readLib()
    reader.readFeatures()
    for layer in reader.getLayerNames():
        glyph_set = reader.getGlyphSet(layer, validateRead=True)
        for name in glyph_set.keys():
            glyph_set.readGlyph(name, AnyGlyph(), RecordingPointPen(), validate=True)
        glyph_set.readLayerInfo(AnyGlyph(), validateRead=True)
    for name in reader.getDataDirectoryListing():
        reader.readData(name)
    for name in reader.getImageDirectoryListing(validate=True):
        reader.readImage(name, validate=True)
    reader.close()


def without_nan(value):
    """The value with each NaN as a marker: NaN equals nothing, itself included."""
    if isinstance(value, float) and math.isnan(value):
        return "<nan>"
    if isinstance(value, dict):
        return {key: without_nan(item) for key, item in value.items()}
    if isinstance(value, list):
        return [without_nan(item) for item in value]
    return value


def comparable(font, ufo1):
    """The parts of a ufoLib2 font that a load and save must keep."""
    font.features.text = font.features.text.replace("\r\n", "\n")
    parts = {
        "groups": dict(font.groups),
        "kerning": dict(font.kerning),
        "features": font.features.text,
        "data": {name: font.data[name] for name in font.data.keys()},
        "images": {name: font.images[name] for name in font.images.keys()},
        "layers": [(layer.name, layer.color, dict(layer.lib), {g.name: g for g in layer})
                   for layer in font.layers],
        "default": font.layers.defaultLayer.name,
    }
    # The reference readers leave the old PostScript hint data of format 1 in the lib,
    # where we move it into the font info; that part is checked by our own tests.
    if not ufo1:
        parts["info"] = font.info
        parts["lib"] = without_nan(dict(font.lib))
    return parts


def differences(before, after):
    out = []
    for key in before:
        if before[key] != after[key]:
            if key == "layers":
                for (n1, c1, l1, g1), (n2, c2, l2, g2) in zip(before[key], after[key]):
                    for name in sorted(set(g1) | set(g2)):
                        if g1.get(name) != g2.get(name):
                            out.append(f"layer {n1} glyph {name}:\n  {g1.get(name)!r}\n  {g2.get(name)!r}")
                    if (n1, c1, l1) != (n2, c2, l2):
                        out.append(f"layer {n1}: {(n1, c1, l1)!r} != {(n2, c2, l2)!r}")
            else:
                out.append(f"{key}:\n  {before[key]!r}\n  {after[key]!r}")
    return out


def run(tool, source, target):
    result = subprocess.run([tool, str(source), str(target)], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"{tool} {source} {target} failed: {result.stderr}")


def check(tool, fixture, work):
    fixture = pathlib.Path(fixture)
    ufo1 = "formatVersion</key><integer>1<" in (fixture / "metainfo.plist").read_text().replace(" ", "").replace("\n", "")
    before = comparable(ufoLib2.Font.open(fixture, lazy=False), ufo1)
    copy = work / fixture.name
    shutil.copytree(fixture, copy)
    saved = work / ("saved-" + fixture.name)
    run(tool, copy, saved)
    read_everything_with_fonttools(saved)
    problems = differences(before, comparable(ufoLib2.Font.open(saved, lazy=False), ufo1))
    # Saving our own output again must give the same bytes.
    again = work / ("again-" + fixture.name)
    run(tool, saved, again)
    compared = filecmp.dircmp(saved, again)
    if compared.diff_files or compared.left_only or compared.right_only:
        problems.append(f"second save differs: {compared.diff_files} {compared.left_only} {compared.right_only}")
    # Saving over the source keeps the font and the files that are not part of it.
    extras = [p.relative_to(copy) for p in copy.rglob("*")
              if p.is_file() and (p.relative_to(copy).parts[0] in ("features", ".tool-state")
                                  or p.relative_to(copy).parts[:2] == ("images", ".svn"))]
    run(tool, copy, copy)
    read_everything_with_fonttools(copy)
    problems += differences(before, comparable(ufoLib2.Font.open(copy, lazy=False), ufo1))
    for extra in extras:
        if not (copy / extra).is_file():
            problems.append(f"in-place save lost {extra}")
    return problems


def main():
    tool, fixtures = sys.argv[1], sys.argv[2:]
    failed = False
    with tempfile.TemporaryDirectory() as temp:
        for index, fixture in enumerate(fixtures):
            work = pathlib.Path(temp) / str(index)
            work.mkdir()
            problems = check(tool, fixture, work)
            status = "ok" if not problems else "FAILED"
            print(f"{fixture}: {status}")
            for problem in problems:
                print("  " + problem)
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
