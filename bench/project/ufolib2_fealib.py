"""The reference: open the UFO with ufoLib2 (everything loaded) and parse its features with feaLib.
Prints the median and minimum wall time over the repetitions, in milliseconds."""
import io
import statistics
import sys
import time

import ufoLib2
from fontTools.feaLib.parser import Parser


def open_and_parse(path):
    font = ufoLib2.Font.open(path, lazy=False)
    text = font.features.text
    Parser(io.StringIO(text), glyphNames=set(font.keys())).parse()
    return font


def main(path, repetitions):
    open_and_parse(path)  # warm the file cache like the other side's first iteration
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        open_and_parse(path)
        times.append((time.perf_counter() - start) * 1000)
    print(f"{statistics.median(times):.1f} {min(times):.1f}")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 10)
