"""Writes the benchmark UFO: 2,000 glyphs with outlines and a feature file of about 100 KB."""
import random
import shutil
import sys

import ufoLib2

GLYPHS = 2000
FEA_BYTES = 100_000


def names():
    return [f"g{i:04d}" for i in range(GLYPHS)]


def feature_text(glyphs):
    rng = random.Random(7)
    out = ["languagesystem DFLT dflt;", "languagesystem latn dflt;", "languagesystem latn TRK;", ""]
    for c in range(20):
        members = " ".join(rng.sample(glyphs, 12))
        out.append(f"@CLASS{c} = [{members}];")
    out.append(f"markClass [{' '.join(glyphs[-10:])}] <anchor 0 500> @TOP;")
    out.append("")
    lookup = 0
    used_ligatures = set()
    while sum(len(line) + 1 for line in out) < FEA_BYTES * 0.8:
        out.append(f"lookup PAIRS{lookup} {{")
        for _ in range(40):
            a, b = rng.sample(glyphs, 2)
            out.append(f"    pos {a} {b} {rng.randint(-120, -5)};")
        out.append(f"}} PAIRS{lookup};")
        out.append(f"lookup LIGS{lookup} {{")
        for _ in range(20):
            while True:
                a, b = rng.sample(glyphs[:-10], 2)
                if (a, b) not in used_ligatures:
                    used_ligatures.add((a, b))
                    break
            out.append(f"    sub {a} {b} by {rng.choice(glyphs[:-10])};")
        out.append(f"}} LIGS{lookup};")
        lookup += 1
    out.append("")
    out.append("feature liga {")
    for i in range(lookup):
        out.append(f"    lookup LIGS{i};")
    out.append("    script latn;")
    out.append("    language TRK;")
    out.append(f"    sub {glyphs[0]} by {glyphs[1]};")
    out.append("} liga;")
    out.append("feature kern {")
    for i in range(lookup):
        out.append(f"    lookup PAIRS{i};")
    while sum(len(line) + 1 for line in out) < FEA_BYTES - 200:
        a, b = rng.sample(glyphs[:-10], 2)
        out.append(f"    pos {a} {b} {rng.randint(-80, -5)};")
    out.append("} kern;")
    out.append("feature mark {")
    out.append(f"    pos base [{' '.join(glyphs[:40])}] <anchor 250 500> mark @TOP;")
    out.append("} mark;")
    return "\n".join(out) + "\n"


def main(target):
    font = ufoLib2.Font()
    font.info.familyName = "Bench"
    font.info.styleName = "Regular"
    font.info.unitsPerEm = 1000
    glyphs = names()
    for i, name in enumerate(glyphs):
        glyph = font.newGlyph(name)
        glyph.width = 500 + i % 100
        glyph.unicodes = [0xE000 + i]
        pen = glyph.getPen()
        # Two contours with a curve, like a simple letter.
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.curveTo((200, 760), (400, 760), (450, 600))
        pen.lineTo((450, 0))
        pen.closePath()
        pen.moveTo((150, 100))
        pen.lineTo((350, 100))
        pen.lineTo((350, 500))
        pen.lineTo((150, 500))
        pen.closePath()
    font.features.text = feature_text(glyphs)
    shutil.rmtree(target, ignore_errors=True)
    font.save(target)


if __name__ == "__main__":
    main(sys.argv[1])
