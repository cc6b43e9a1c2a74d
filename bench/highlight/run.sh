#!/usr/bin/env bash
# highlight_fea as a user meets it: one call in a fresh process for 1,000 to 300,000 lines and for
# one 1 MB line, on all cores and pinned to two (taskset -c 0,1), with the machine's load; then
# the best-of-N figures.
#   run.sh [BENCH_HIGHLIGHT]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="${1:-$here/../../build/bench/highlight/bench_highlight}"
[ -x "$bench" ] || { echo "bench_highlight not found at $bench (build the bench_highlight target)"; exit 2; }
echo "load before: $(uptime)"
for pin in "" "taskset -c 0,1"; do
  echo "== one cold call per process${pin:+, pinned: $pin}"
  for lines in 1000 10000 30000 100000 300000; do $pin "$bench" --cold "$lines"; done
  $pin "$bench" --cold-line 1000000
done
echo "== best of N"
"$bench"
echo "load after: $(uptime)"
