"""Writes a large UFO 3 (2,000 glyphs by default) for the load and save benchmark.

Run with /usr/bin/python3 (Debian's python3-ufolib2):
    generate_large_ufo.py OUTPUT.ufo [GLYPH_COUNT]
The font is deterministic: the same count gives the same files.
"""
import math
import pathlib
import random
import shutil
import sys

import ufoLib2
from ufoLib2.objects import Anchor, Component, Contour, Guideline, Point


def outline(rng, cx, cy, radius, count):
    points = []
    for i in range(count):
        angle = 2 * math.pi * i / count
        x, y = cx + radius * math.cos(angle), cy + radius * math.sin(angle)
        points.append(Point(round(x + rng.uniform(-5, 5), 1), round(y, 1), "curve" if i % 3 == 0 else None,
                            smooth=i % 3 == 0))
    return Contour(points)


def main(target, count):
    rng = random.Random(2000)
    target = pathlib.Path(target)
    if target.exists():
        shutil.rmtree(target)
    font = ufoLib2.Font()
    font.info.familyName = "Bench Large"
    font.info.styleName = "Regular"
    font.info.unitsPerEm = 1000
    font.info.ascender = 800
    font.info.descender = -200
    font.info.guidelines = [Guideline(y=500, name="x-height")]
    names = [f"glyph{i:04d}" for i in range(count)]
    font.lib["public.glyphOrder"] = names
    font.lib["com.example.settings"] = {"grid": 10, "snap": True, "tags": ["a", "b", "c"]}
    background = font.newLayer("public.background")
    for i, name in enumerate(names):
        glyph = font.newGlyph(name)
        glyph.unicode = 0x4E00 + i
        glyph.width = 400 + i % 300
        if i % 4 == 3:
            glyph.components = [Component(names[i - 1]), Component(names[i - 2], (1, 0, 0, 1, 120.5, -30))]
        else:
            glyph.contours = [outline(rng, 300, 350, 250, 24), outline(rng, 300, 350, 120, 12)]
        glyph.anchors = [Anchor(300, 700, "top"), Anchor(300, 0, "bottom")]
        glyph.lib["com.example.mark"] = i % 7
        if i % 4 == 0:
            background.newGlyph(name).contours = [outline(rng, 300, 350, 200, 16)]
    for g in range(100):
        font.groups[f"public.kern1.g{g}"] = names[g * 20: g * 20 + 10]
        font.groups[f"public.kern2.g{g}"] = names[g * 20 + 10: g * 20 + 20]
    for p in range(5000):
        left = f"public.kern1.g{rng.randrange(100)}" if p % 2 else names[rng.randrange(count)]
        right = f"public.kern2.g{rng.randrange(100)}" if p % 3 else names[rng.randrange(count)]
        font.kerning[(left, right)] = rng.randrange(-120, 60)
    font.features.text = "languagesystem DFLT dflt;\n" + "".join(
        f"feature ss{n:02d} {{\n    sub {names[n]} by {names[n + 1]};\n}} ss{n:02d};\n" for n in range(1, 20))
    font.data["com.example.tool/state.json"] = b'{"opened": 3}\n'
    font.save(target)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 2000)
