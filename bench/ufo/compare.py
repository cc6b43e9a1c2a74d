"""Times load and save of a 2,000-glyph UFO with our library and with ufoLib2, side by side.

usage: /usr/bin/python3 compare.py BENCH_EXECUTABLE [WORK_DIR]
Generates WORK_DIR/Large.ufo when missing, runs the Google Benchmark executable, and times
ufoLib2's Font.open(lazy=False) and save(overwrite=True) (median of several runs). Besides wall
time it reports CPU time (user + system, all threads) per operation, which a busy machine
distorts less.
"""
import json
import os
import pathlib
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import ufoLib2

HERE = pathlib.Path(__file__).resolve().parent


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def ours(bench, ufo, name):
    """Wall and CPU seconds per operation of one Google Benchmark case."""
    before = children_cpu()
    result = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_filter={name}"], check=True,
                            capture_output=True, text=True, env={**os.environ, "ZARVEL_BENCH_UFO": str(ufo)})
    cpu = children_cpu() - before
    run = json.loads(result.stdout)["benchmarks"][0]
    return run["real_time"] / 1000.0, cpu / run["iterations"]  # real_time is in ms


def reference(action, runs=5):
    walls, cpus = [], []
    for _ in range(runs):
        wall, cpu = time.perf_counter(), time.process_time()
        action()
        walls.append(time.perf_counter() - wall)
        cpus.append(time.process_time() - cpu)
    return statistics.median(walls), statistics.median(cpus)


def main():
    bench = sys.argv[1]
    work = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="zarvel-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    ufo = work / "Large.ufo"
    if not ufo.exists():
        subprocess.run([sys.executable, str(HERE / "generate_large_ufo.py"), str(ufo), "2000"], check=True)

    font = ufoLib2.Font.open(ufo, lazy=False)
    target = work / "ufoLib2-save.ufo"
    rows = [
        ("load", ours(bench, ufo, "BM_LoadUfo"), reference(lambda: ufoLib2.Font.open(ufo, lazy=False))),
        ("save", ours(bench, ufo, "BM_SaveUfo"), reference(lambda: font.save(target, overwrite=True))),
    ]
    print(f"{'2,000 glyphs':<8}{'zarvel_ufo wall':>17}{'ufoLib2 wall':>14}{'speed-up':>10}"
          f"{'zarvel_ufo cpu':>16}{'ufoLib2 cpu':>13}{'cpu ratio':>11}")
    for name, (my_wall, my_cpu), (their_wall, their_cpu) in rows:
        print(f"{name:<8}{my_wall * 1000:>15.1f}ms{their_wall * 1000:>12.1f}ms{their_wall / my_wall:>9.1f}x"
              f"{my_cpu * 1000:>14.1f}ms{their_cpu * 1000:>11.1f}ms{their_cpu / my_cpu:>10.1f}x")
    print(f"machine load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    return 0


if __name__ == "__main__":
    sys.exit(main())
