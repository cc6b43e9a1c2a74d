"""Times load and save of a 2,000-glyph UFO with our library and with ufoLib2, side by side.

usage: /usr/bin/python3 compare.py BENCH_EXECUTABLE [WORK_DIR]
Generates WORK_DIR/Large.ufo when missing, runs the Google Benchmark executable, and times
ufoLib2's Font.open(lazy=False) and save(overwrite=True) (median of several runs).
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import ufoLib2

HERE = pathlib.Path(__file__).resolve().parent


def median_seconds(action, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    bench = sys.argv[1]
    work = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="zarvel-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    ufo = work / "Large.ufo"
    if not ufo.exists():
        subprocess.run([sys.executable, str(HERE / "generate_large_ufo.py"), str(ufo), "2000"], check=True)

    result = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True, text=True,
                            env={**os.environ, "ZARVEL_BENCH_UFO": str(ufo)})
    ours = {b["name"].split("/")[0]: b["real_time"] / 1000.0  # ms -> s
            for b in json.loads(result.stdout)["benchmarks"]}

    reference_load = median_seconds(lambda: ufoLib2.Font.open(ufo, lazy=False), 5)
    font = ufoLib2.Font.open(ufo, lazy=False)
    target = work / "ufoLib2-save.ufo"
    reference_save = median_seconds(lambda: font.save(target, overwrite=True), 5)

    rows = [("load", ours["BM_LoadUfo"], reference_load), ("save", ours["BM_SaveUfo"], reference_save)]
    print(f"{'2,000 glyphs':<14}{'zarvel_ufo':>14}{'ufoLib2':>14}{'speed-up':>12}")
    for name, mine, theirs in rows:
        print(f"{name:<14}{mine * 1000:>12.1f}ms{theirs * 1000:>12.1f}ms{theirs / mine:>11.1f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
