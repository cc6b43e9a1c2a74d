"""Load and save of a 2,000-glyph UFO, our library against ufoLib2, as a user feels them.

usage: /usr/bin/python3 compare.py BENCH_EXECUTABLE ONCE_EXECUTABLE [WORK_DIR] [--pairs N]

Generates WORK_DIR/Large.ufo when missing. The main figures are whole processes, each doing
one load (or one load and one save) as an open or save does: the first run of each (cold:
a fresh process, no warm-up runs) and the median of N alternating pairs, on all cores and
pinned to two (taskset -c 0,1). Each lists wall time, CPU time (user + system, every thread)
and the time inside the process. A save reads a font from its folder and writes it back there,
as the app's Save does (it reads the font, puts the editor's text in and writes it back); ours
is timed to its answer and, separately, until the replaced folder's removal has ended too.
"no flush" is ours without forcing the files to disk, which ufoLib2 never does: the same work
on both sides. "first save" saves over a folder another tool wrote (ufoLib2's), where no
unchanged glyph file can be reused and every one is written and flushed. Last come the
best-of-N figures in process (Google Benchmark against ufoLib2's median of 5 warm runs).
"""
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import ufoLib2

HERE = pathlib.Path(__file__).resolve().parent
PINNED = ["taskset", "-c", "0,1"]


def whole_process(command):
    """Wall seconds, CPU seconds (user + system of every thread) and the JSON it prints."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    out, err = process.stdout.read(), process.stderr.read()
    process.stdout.close()
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command} failed: {err}")
    return wall, usage.ru_utime + usage.ru_stime, json.loads(out)


def load_average():
    uptime = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    return f"{uptime}; {os.cpu_count()} cores"


def fair_figures(once, ufo, work, pairs):
    ours_target, their_target = work / "ours-saved.ufo", work / "ufoLib2-saved.ufo"
    python = [sys.executable, str(HERE / "ufolib2_once.py")]
    fresh_target = work / "ours-first-save.ufo"

    def copy_of_the_source():
        shutil.rmtree(fresh_target, ignore_errors=True)
        shutil.copytree(ufo, fresh_target)

    # A save reads the font from its folder and writes it back there, as the app's Save does.
    ours_save = [str(once), "save", str(ours_target), str(ours_target)]
    their_save = python + ["save", str(their_target), str(their_target)]
    # name: (ours, ufoLib2's, preparation before each of our runs)
    cases = {
        "load": ([str(once), "load", str(ufo)], python + ["load", str(ufo)], None),
        "save": (ours_save, their_save, None),
        # ufoLib2 never flushes: this is the same work on both sides.
        "save, no flush": (ours_save + ["--no-flush"], their_save, None),
        # Over files another tool wrote: no glyph file can be reused, every one is written.
        "first save": ([str(once), "save", str(ufo), str(fresh_target)], None, copy_of_the_source),
    }
    # Each side's folder to save over, written once from the source.
    whole_process([str(once), "save", str(ufo), str(ours_target)])
    whole_process(python + ["save", str(ufo), str(their_target)])
    for pinned in (False, True):
        prefix = PINNED if pinned else []
        print(f"\n{'pinned to 2 cores' if pinned else 'all cores'} ({load_average()} at start)")
        print(f"{'':<16}{'run':<8}{'wall ours':>11}{'ufoLib2':>10}{'x':>7}{'cpu ours':>11}{'ufoLib2':>10}{'x':>7}"
              f"{'in-process ours':>17}{'ufoLib2':>10}{'x':>7}")
        for name, (ours, theirs, prepare) in cases.items():
            runs = []
            for _ in range(pairs):
                if prepare:
                    prepare()
                mine = whole_process(prefix + ours)
                other = whole_process(prefix + theirs) if theirs else None
                runs.append((mine, other))
            key = "load" if name == "load" else "save"
            for label, pick in (("cold", lambda values: values[0]), ("median", statistics.median)):
                my_wall = pick([r[0][0] for r in runs])
                my_cpu = pick([r[0][1] for r in runs])
                my_in = pick([r[0][2][key] for r in runs])
                row = f"{name:<16}{label:<8}{my_wall * 1000:>9.0f}ms"
                if runs[0][1]:
                    their_wall = pick([r[1][0] for r in runs])
                    their_cpu = pick([r[1][1] for r in runs])
                    their_in = pick([r[1][2][key] for r in runs])
                    row += (f"{their_wall * 1000:>8.0f}ms{their_wall / my_wall:>6.1f}x{my_cpu * 1000:>9.0f}ms"
                            f"{their_cpu * 1000:>8.0f}ms{their_cpu / my_cpu:>6.1f}x{my_in * 1000:>15.0f}ms"
                            f"{their_in * 1000:>8.0f}ms{their_in / my_in:>6.1f}x")
                else:
                    row += f"{'':>16}{my_cpu * 1000:>9.0f}ms{'':>16}{my_in * 1000:>15.0f}ms"
                print(row)
            if key == "save":
                pick = statistics.median
                removal = pick([r[0][2]["save_and_removal"] for r in runs])
                print(f"{'':<16}{'':<8}ours until the replaced folder is removed too: {removal * 1000:.0f}ms (median)")
                if name == "save":
                    # The app's Save reads the font, puts the editor's text in and writes it back.
                    mine = pick([r[0][2]["load"] + r[0][2]["save"] for r in runs])
                    theirs = pick([r[1][2]["load"] + r[1][2]["save"] for r in runs])
                    print(f"{'':<16}{'':<8}load + save in process (the app's Save): ours {mine * 1000:.0f}ms, "
                          f"ufoLib2 {theirs * 1000:.0f}ms, {theirs / mine:.1f}x (median)")
        print(f"({load_average()} at end)")


def best_of_n(bench, ufo, work):
    """Google Benchmark's per-iteration figures against ufoLib2's median of 5 warm runs."""

    def ours(name):
        result = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_filter={name}"], check=True,
                                capture_output=True, text=True, env={**os.environ, "ZARVEL_BENCH_UFO": str(ufo)})
        return json.loads(result.stdout)["benchmarks"][0]["real_time"] / 1000.0  # ms

    def reference(action, runs=5):
        walls = []
        for _ in range(runs):
            start = time.perf_counter()
            action()
            walls.append(time.perf_counter() - start)
        return statistics.median(walls)

    font = ufoLib2.Font.open(ufo, lazy=False)
    target = work / "ufoLib2-best.ufo"
    print(f"\nbest of N, in process, warm ({load_average()})")
    for name, mine, theirs in (
        ("load", ours("BM_LoadUfo"), reference(lambda: ufoLib2.Font.open(ufo, lazy=False))),
        ("save", ours("BM_SaveUfo"), reference(lambda: font.save(target, overwrite=True))),
    ):
        print(f"{name:<8}ours {mine * 1000:>7.1f}ms  ufoLib2 {theirs * 1000:>7.1f}ms  {theirs / mine:>5.1f}x")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--pairs")]
    pairs = next((int(a.split("=", 1)[1]) for a in sys.argv[1:] if a.startswith("--pairs=")), 5)
    bench, once = args[0], args[1]
    work = pathlib.Path(args[2] if len(args) > 2 else tempfile.mkdtemp(prefix="zarvel-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    ufo = work / "Large.ufo"
    if not ufo.exists():
        subprocess.run([sys.executable, str(HERE / "generate_large_ufo.py"), str(ufo), "2000"], check=True)
    print(f"2,000-glyph UFO ({ufo}); {load_average()}; files already in the page cache")
    fair_figures(once, ufo, work, pairs)
    best_of_n(bench, ufo, work)
    for leftover in ("ours-saved.ufo", "ours-first-save.ufo", "ufoLib2-saved.ufo", "ufoLib2-best.ufo"):
        shutil.rmtree(work / leftover, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
