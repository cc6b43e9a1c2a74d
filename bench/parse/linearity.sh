#!/usr/bin/env bash
# Whether a cold parse costs the same per byte at every size: whole-process runs of
# `bench_parse --runs 0` (start, file read, parse, exit) on each FILE, RUNS times (default 9), each
# beside a run on an empty file, on all cores and pinned to two (taskset -c 0,1). Per file: the
# median CPU time (user + system), that less the median of the empty runs beside it (what the text
# itself costs), and that per MB of text, the figure that stays flat when the cost grows in step
# with the text.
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
empty="$runs/empty.fea"
: > "$empty"

# The median CPU milliseconds of the runs in a file of whole_run lines (wall s, CPU s, peak MB).
median() {
  awk '{print $2 * 1000}' "$@" | sort -g |
    awk '{v[NR] = $1} END {m = int((NR + 1) / 2); printf "%.2f", (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2}'
}

# Size by size, in the order given (smallest first): a small run right after a large one took up to
# twice its CPU time here, its fresh pages coming from the memory the large run had just given
# back. Each run has an empty run beside it, so that both meet the same load. Nothing else runs
# beside a timed run: a reader on a pipe starting alongside added 2 ms of CPU to an empty run.
# The pinned runner's child inherits its two cores.
for i in $(seq "$#"); do
  file="${!i}"
  for _ in $(seq "$rounds"); do
    "$runner" "$bench" --runs 0 "$empty" >> "$runs/all-empty.$i"
    "$runner" "$bench" --runs 0 "$file" >> "$runs/all.$i"
    taskset -c 0,1 "$runner" "$bench" --runs 0 "$empty" >> "$runs/pin-empty.$i"
    taskset -c 0,1 "$runner" "$bench" --runs 0 "$file" >> "$runs/pin.$i"
  done
done

echo "cold whole runs, medians of $rounds per size: CPU ms (user + system); less the empty runs beside them; per MB"
printf '%-22s %7s | %-28s | %-28s\n' file MB "all cores" "pinned to 2 cores"
printf '%-22s %7s | %9s %18s | %9s %18s\n' "(empty file)" 0 "$(median "$runs"/all-empty.*) ms" "" \
  "$(median "$runs"/pin-empty.*) ms" ""
for i in $(seq "$#"); do
  file="${!i}"
  mb="$(stat -c %s "$file" | awk '{printf "%.3f", $1 / 1e6}')"
  row() {  # the file's median, less the empty runs' median, per MB
    awk -v c="$(median "$1")" -v e="$(median "$2")" -v m="$mb" \
      'BEGIN{d = c - e; printf "%9s %8s %9s", sprintf("%.2f ms", c), sprintf("%.2f", d), (m > 0 ? sprintf("%.1f/MB", d / m) : "-")}'
  }
  printf '%-22s %7s | %s | %s\n' "$(basename "$file")" "$mb" "$(row "$runs/all.$i" "$runs/all-empty.$i")" \
    "$(row "$runs/pin.$i" "$runs/pin-empty.$i")"
done

# What a fresh page costs here: where it costs microseconds, a small text's run (on 4 KB pages)
# pays more per byte than a large one (on huge pages) for the memory alone.
pages="$(dirname "$bench")/page_cost"
if [ -x "$pages" ]; then
  echo
  echo "fresh memory, first touch in a process (page_cost):"
  "$pages"
fi
