#!/usr/bin/env bash
# ZARVEL's parse_fea (bench_parse) beside fontTools feaLib's parser, as a user meets them: one cold
# run of the whole process each (start, file read, parse, exit), on all cores and pinned to two
# (taskset -c 0,1), with peak memory; our cost per MB at each size; then the in-process figures:
# the first parse, the best of five, and a one-pass token scan of the same text as the floor.
#   compare_fealib.sh [BENCH_PARSE] [WORKDIR]
# Generates files of about 0.1, 1, 10 and 50 MB unless they exist. feaLib runs on files up to
# FEALIB_MAX_MB (default 60) megabytes; the largest takes it some minutes. PAIRS=N (default 1)
# alternates N cold pairs per size and reports the medians; a busy machine needs several.
# LOOKUPS picks the sizes (default "215 2150 21500 107500", about 0.1 to 50 MB). Then, from RUNS
# (default 9) cold runs of ours per size, the CPU time per MB less an empty run's (linearity.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="${1:-$here/../../build/bench/parse/bench_parse}"
work="${2:-${TMPDIR:-/tmp}/zarvel-parse-bench}"
max_mb="${FEALIB_MAX_MB:-60}"
pairs="${PAIRS:-1}"
runner="$(dirname "$bench")/whole_run"
mkdir -p "$work"
[ -x "$bench" ] || { echo "bench_parse not found at $bench (build the bench_parse target)"; exit 2; }
[ -x "$runner" ] || { echo "whole_run not found at $runner (build the whole_run target)"; exit 2; }

files=()
for lookups in ${LOOKUPS:-215 2150 21500 107500}; do
  file="$work/lookups-$lookups.fea"
  if [ ! -f "$file" ]; then
    /usr/bin/python3 "$here/generate_fea.py" --lookups "$lookups" --statements $((lookups * 10)) -o "$file"
  fi
  files+=("$file")
done

# wall seconds, CPU seconds (user + system), peak MB of one whole-process run
whole() { "$runner" "$@"; }
# The same on two cores: the runner is pinned and its child inherits that, so the run does not
# also time starting taskset (a few milliseconds, as much as a small file's parse).
pinned() { taskset -c 0,1 "$runner" "$@"; }
# the median of each of the three columns of the lines in a file
medians() {
  for column in 1 2 3; do
    cut -d' ' -f"$column" "$1" | sort -g | awk '{v[NR] = $1} END {m = int((NR + 1) / 2); printf "%s ", (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2}'
  done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (a > 0 && b > 0) printf "%.1fx", a / b; else print "-" }'; }
show() { awk '{printf "%.3f/%.3f/%.1f", $1, $2, $3}' <<< "$*"; }

echo "load before: $(uptime)"
echo "medians of $pairs alternating cold pair(s) per size; each cell: wall s / CPU s / peak MB"
printf '%-20s %7s | %-20s %-20s | %-20s %-20s | %8s %8s %8s\n' file MB "zarvel" "zarvel 2 cores" \
  "feaLib" "feaLib 2 cores" speedup "2 cores" "per CPU"
runs="$(mktemp -d)"
trap 'rm -rf "$runs"' EXIT
for file in "${files[@]}"; do
  bytes=$(stat -c %s "$file")
  mb=$(awk -v b="$bytes" 'BEGIN{printf "%.2f", b/1e6}')
  with_fealib=0
  if awk -v m="$mb" -v x="$max_mb" 'BEGIN{exit !(m <= x)}'; then with_fealib=1; fi
  : > "$runs/ours"; : > "$runs/pin"; : > "$runs/lib"; : > "$runs/libpin"
  for _ in $(seq "$pairs"); do
    whole "$bench" --runs 0 "$file" >> "$runs/ours"
    if [ "$with_fealib" = 1 ]; then whole /usr/bin/python3 "$here/fealib_parse.py" "$file" >> "$runs/lib"; fi
    pinned "$bench" --runs 0 "$file" >> "$runs/pin"
    if [ "$with_fealib" = 1 ]; then pinned /usr/bin/python3 "$here/fealib_parse.py" "$file" >> "$runs/libpin"; fi
  done
  read -r ours_s ours_cpu ours_mb <<< "$(medians "$runs/ours")"
  read -r pin_s pin_cpu pin_mb <<< "$(medians "$runs/pin")"
  lib_s=0; lib_cpu=0; lib_mb=0; libpin_s=0; libpin_cpu=0; libpin_mb=0
  if [ "$with_fealib" = 1 ]; then
    read -r lib_s lib_cpu lib_mb <<< "$(medians "$runs/lib")"
    read -r libpin_s libpin_cpu libpin_mb <<< "$(medians "$runs/libpin")"
  fi
  printf '%-20s %7s | %-20s %-20s | %-20s %-20s | %8s %8s %8s\n' "$(basename "$file")" "$mb" \
    "$(show "$ours_s" "$ours_cpu" "$ours_mb")" "$(show "$pin_s" "$pin_cpu" "$pin_mb")" \
    "$(show "$lib_s" "$lib_cpu" "$lib_mb")" "$(show "$libpin_s" "$libpin_cpu" "$libpin_mb")" \
    "$(ratio "$lib_s" "$ours_s")" "$(ratio "$libpin_s" "$pin_s")" "$(ratio "$lib_cpu" "$ours_cpu")"
done
echo
# Whether our cost grows in step with the text: CPU per MB less what an empty run pays.
BENCH_PARSE="$bench" "$here/linearity.sh" "${files[@]}"
echo
echo "in process (first: cold, wall time; best: best of 5, thread CPU time; scan: the floor):"
"$bench" --runs 5 "${files[@]}"
echo "load after: $(uptime)"
