#!/usr/bin/env bash
# Opens a 2,000-glyph UFO with a 100 KB feature file: ZARVEL's open_ufo_folder (command to
# answer) beside ufoLib2 + feaLib. Usage: bench/project/run.sh [build-dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build}"
bin="$build/bench/project/bench_open_project"
[ -x "$bin" ] || cmake --build "$build" --target bench_open_project
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ufo="$work/Bench.ufo"
/usr/bin/python3 "$here/make_ufo.py" "$ufo"
echo "UFO: $(find "$ufo/glyphs" -name '*.glif' | wc -l) glyphs, features.fea $(wc -c < "$ufo/features.fea") bytes"

# The parser traces every substitution on standard error; keep it out of the figures' way.
ours="$(ZARVEL_BENCH_UFO="$ufo" "$bin" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_format=json 2>/dev/null | /usr/bin/python3 -c '
import json, sys
runs = {b["aggregate_name"]: b for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "aggregate"}
m, a = runs["median"], runs["mean"]
print("%.1f %.1f %.0f" % (m["real_time"], a["real_time"], m["answer_kB"]))')"
read -r ours_median ours_mean answer_kb <<< "$ours"
read -r ref_median ref_min <<< "$(/usr/bin/python3 "$here/ufolib2_fealib.py" "$ufo" 10)"

printf '%-52s %10s\n' "" "median ms"
printf '%-52s %10s\n' "ZARVEL open_ufo_folder (command to answer, ${answer_kb} kB)" "$ours_median"
printf '%-52s %10s\n' "ufoLib2 Font.open(lazy=False) + feaLib parse" "$ref_median"
