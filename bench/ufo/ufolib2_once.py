"""One ufoLib2 load, or one load and one save, in a fresh process (the counterpart of
bench_ufo_once): prints the in-process times as JSON.

usage: /usr/bin/python3 ufolib2_once.py load FONT
       /usr/bin/python3 ufolib2_once.py save FONT TARGET
"""
import json
import sys
import time

import ufoLib2


def main():
    start = time.perf_counter()
    font = ufoLib2.Font.open(sys.argv[2], lazy=False)
    times = {"load": time.perf_counter() - start}
    if sys.argv[1] == "save":
        start = time.perf_counter()
        font.save(sys.argv[3], overwrite=True)
        times["save"] = times["save_and_removal"] = time.perf_counter() - start
    print(json.dumps(times))


if __name__ == "__main__":
    main()
