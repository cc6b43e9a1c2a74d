#!/usr/bin/python3
"""Times fontTools feaLib's parser (CPU time) on one feature file (glyph names from FILE.glyphs)."""
import sys
import time

from fontTools.feaLib.parser import Parser


def main():
    path = sys.argv[1]
    with open(path + ".glyphs", encoding="utf-8") as f:
        names = f.read().split()
    start = time.process_time()
    Parser(path, glyphNames=names).parse()
    print(f"{(time.process_time() - start) * 1e3:.1f}")


if __name__ == "__main__":
    main()
