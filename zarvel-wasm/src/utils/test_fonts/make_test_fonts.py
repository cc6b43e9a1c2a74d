#!/usr/bin/python3
"""Writes the tiny fonts the page's preview tests read.

tiny.ttf: TrueType outlines, glyph names in post; liga f i -> f_i, kern A V -100, and ss01
raises i by 150 units. tiny-cff.otf: the same glyph set with cubic outlines, names from the
CFF charset. unnamed.ttf: like tiny.ttf but without glyph names (post format 3).
Run from this folder: ./make_test_fonts.py
"""
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

ORDER = [".notdef", "space", "A", "V", "f", "i", "f_i", "o"]
CMAP = {0x20: "space", 0x41: "A", 0x56: "V", 0x66: "f", 0x69: "i", 0x6F: "o"}
ADVANCES = {".notdef": 500, "space": 250, "A": 600, "V": 600, "f": 300, "i": 250, "f_i": 550, "o": 500}
FEATURES = """
languagesystem DFLT dflt;
feature liga { sub f i by f_i; } liga;
feature kern { pos A V -100; } kern;
feature ss01 { pos i <0 150 0 0>; } ss01;
"""


def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def draw(name, pen, cubic):
    if name == "A":
        pen.moveTo((0, 0))
        pen.lineTo((300, 700))
        pen.lineTo((600, 0))
        pen.closePath()
    elif name == "V":
        pen.moveTo((0, 700))
        pen.lineTo((600, 700))
        pen.lineTo((300, 0))
        pen.closePath()
    elif name in ("f", "i", ".notdef"):
        box(pen, 50, 0, ADVANCES[name] - 50, 700)
    elif name == "f_i":
        box(pen, 50, 0, 500, 700)
    elif name == "o":
        pen.moveTo((250, 0))
        if cubic:
            pen.curveTo((400, 0), (450, 100), (450, 250))
            pen.curveTo((450, 400), (100, 500), (50, 250))
        else:
            pen.qCurveTo((450, 0), (450, 250))
            pen.qCurveTo((50, 500), (50, 250))
        pen.closePath()
    # space: no outline


def build(path, cubic, names=True):
    fb = FontBuilder(1000, isTTF=not cubic)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap(CMAP)
    lsb = dict.fromkeys(ORDER, 0)
    if cubic:
        charstrings = {}
        for name in ORDER:
            pen = T2CharStringPen(ADVANCES[name], None)
            draw(name, pen, True)
            charstrings[name] = pen.getCharString()
        fb.setupCFF("TinyCFF", {"FullName": "Tiny CFF"}, charstrings, {})
    else:
        glyphs = {}
        for name in ORDER:
            pen = TTGlyphPen(None)
            draw(name, pen, False)
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
        lsb = {name: getattr(glyphs[name], "xMin", 0) for name in ORDER}
    fb.setupHorizontalMetrics({name: (ADVANCES[name], lsb[name]) for name in ORDER})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Tiny", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=names and not cubic)
    addOpenTypeFeaturesFromString(fb.font, FEATURES)
    fb.save(path)


build("tiny.ttf", cubic=False)
build("tiny-cff.otf", cubic=True)
build("unnamed.ttf", cubic=False, names=False)
