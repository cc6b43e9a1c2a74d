#!/usr/bin/env bash
# Side-by-side parse CPU times and peak memory: ZARVEL's parse_fea (bench_parse) and fontTools feaLib.
#   compare_fealib.sh [BENCH_PARSE] [WORKDIR]
# Generates files of 1,000 / 10,000 / 100,000 lookups (10 statements each) unless they exist.
# feaLib runs only on files up to FEALIB_MAX_MB (default 10) megabytes; it takes minutes beyond.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="${1:-$here/../../build/bench/parse/bench_parse}"
work="${2:-${TMPDIR:-/tmp}/zarvel-parse-bench}"
max_mb="${FEALIB_MAX_MB:-10}"
mkdir -p "$work"
[ -x "$bench" ] || { echo "bench_parse not found at $bench (build the bench_parse target)"; exit 2; }

files=()
for lookups in 1000 10000 100000; do
  file="$work/lookups-$lookups.fea"
  if [ ! -f "$file" ]; then
    /usr/bin/python3 "$here/generate_fea.py" --lookups "$lookups" --statements $((lookups * 10)) -o "$file"
  fi
  files+=("$file")
done

peak_kb() { grep 'Maximum resident' "$1" | awk '{print $NF}'; }

printf '%-22s %10s | %10s %9s %10s | %10s %9s %10s | %7s\n' file MB "zarvel ms" "MB/s" "peak MB" \
  "feaLib ms" "MB/s" "peak MB" speedup
for file in "${files[@]}"; do
  bytes=$(stat -c %s "$file")
  mb=$(awk -v b="$bytes" 'BEGIN{printf "%.2f", b/1e6}')
  /usr/bin/time -v "$bench" --runs 3 --parse-only "$file" > "$work/zarvel.out" 2> "$work/zarvel.time"
  ours_ms=$(awk 'NR==2{print $4}' "$work/zarvel.out")
  ours_peak=$(awk -v k="$(peak_kb "$work/zarvel.time")" 'BEGIN{printf "%.1f", k/1024}')
  ours_rate=$(awk -v b="$bytes" -v t="$ours_ms" 'BEGIN{printf "%.1f", b/1e3/t}')
  if awk -v m="$mb" -v x="$max_mb" 'BEGIN{exit !(m <= x)}'; then
    theirs_ms=$(/usr/bin/time -v /usr/bin/python3 "$here/fealib_parse.py" "$file" 2> "$work/fealib.time")
    theirs_peak=$(awk -v k="$(peak_kb "$work/fealib.time")" 'BEGIN{printf "%.1f", k/1024}')
    theirs_rate=$(awk -v b="$bytes" -v t="$theirs_ms" 'BEGIN{printf "%.2f", b/1e3/t}')
    speedup=$(awk -v a="$theirs_ms" -v b="$ours_ms" 'BEGIN{printf "%.0fx", a/b}')
  else
    theirs_ms=-; theirs_peak=-; theirs_rate=-; speedup=-
  fi
  printf '%-22s %10s | %10s %9s %10s | %10s %9s %10s | %7s\n' "$(basename "$file")" "$mb" "$ours_ms" \
    "$ours_rate" "$ours_peak" "$theirs_ms" "$theirs_rate" "$theirs_peak" "$speedup"
done
