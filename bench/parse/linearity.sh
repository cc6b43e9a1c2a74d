#!/usr/bin/env bash
# Whether a cold parse costs the same per byte at every size: whole-process runs of
# `bench_parse --runs 0` (start, file read, parse, exit) on an empty file and on each FILE, in turn,
# RUNS times (default 9), on all cores and pinned to two (taskset -c 0,1). Per file: the median CPU
# time (user + system), that less the empty run's median (what the text itself costs), and that per
# MB of text, the figure that stays flat when the cost grows in step with the text.
#   [BENCH_PARSE=path] [RUNS=N] linearity.sh FILE...
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="${BENCH_PARSE:-$here/../../build/bench/parse/bench_parse}"
[ $# -gt 0 ] || { echo "usage: [BENCH_PARSE=path] [RUNS=N] $0 FILE..."; exit 2; }
runner="$(dirname "$bench")/whole_run"
[ -x "$bench" ] || { echo "bench_parse not found at $bench (build the bench_parse target)"; exit 2; }
[ -x "$runner" ] || { echo "whole_run not found at $runner (build the whole_run target)"; exit 2; }
rounds="${RUNS:-9}"

runs="$(mktemp -d)"
trap 'rm -rf "$runs"' EXIT
: > "$runs/empty.fea"
files=("$runs/empty.fea" "$@")

# CPU milliseconds of one cold run; the runner is pinned and its child inherits that.
cpu_ms() { "$@" | awk '{printf "%.3f\n", $2 * 1000}'; }
median() { sort -g "$1" | awk '{v[NR] = $1} END {m = int((NR + 1) / 2); printf "%.2f", (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2}'; }

# Round by round, so that a change in the machine's load reaches every size alike.
for _ in $(seq "$rounds"); do
  for i in "${!files[@]}"; do
    cpu_ms "$runner" "$bench" --runs 0 "${files[$i]}" >> "$runs/all.$i"
    cpu_ms taskset -c 0,1 "$runner" "$bench" --runs 0 "${files[$i]}" >> "$runs/pin.$i"
  done
done

echo "cold whole runs, medians of $rounds per size; CPU ms (user + system); less the empty run; per MB of text"
printf '%-22s %7s | %-28s | %-28s\n' file MB "all cores" "pinned to 2 cores"
empty_all="$(median "$runs/all.0")"
empty_pin="$(median "$runs/pin.0")"
printf '%-22s %7s | %9s %18s | %9s %18s\n' "(empty file)" 0 "$empty_all ms" "" "$empty_pin ms" ""
for i in "${!files[@]}"; do
  [ "$i" = 0 ] && continue
  mb="$(stat -c %s "${files[$i]}" | awk '{printf "%.3f", $1 / 1e6}')"
  row() {  # median, less empty, per MB
    awk -v c="$1" -v e="$2" -v m="$mb" 'BEGIN{d = c - e; printf "%9s %8s %9s", sprintf("%.2f ms", c), sprintf("%.2f", d), (m > 0 ? sprintf("%.1f/MB", d / m) : "-")}'
  }
  printf '%-22s %7s | %s | %s\n' "$(basename "${files[$i]}")" "$mb" \
    "$(row "$(median "$runs/all.$i")" "$empty_all")" "$(row "$(median "$runs/pin.$i")" "$empty_pin")"
done
