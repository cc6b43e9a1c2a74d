#!/usr/bin/env bash
# ZARVEL's parse_fea (bench_parse) beside fontTools feaLib's parser, as a user meets them: one cold
# run of the whole process each (start, file read, parse, exit), on all cores and pinned to two
# (taskset -c 0,1), with peak memory; then the in-process figures: the first parse, the best of
# five, and a one-pass token scan of the same text as the floor.
#   compare_fealib.sh [BENCH_PARSE] [WORKDIR]
# Generates files of about 0.1, 1, 10 and 50 MB unless they exist. feaLib runs on files up to
# FEALIB_MAX_MB (default 60) megabytes; the largest takes it some minutes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="${1:-$here/../../build/bench/parse/bench_parse}"
work="${2:-${TMPDIR:-/tmp}/zarvel-parse-bench}"
max_mb="${FEALIB_MAX_MB:-60}"
mkdir -p "$work"
[ -x "$bench" ] || { echo "bench_parse not found at $bench (build the bench_parse target)"; exit 2; }

files=()
for lookups in 215 2150 21500 107500; do
  file="$work/lookups-$lookups.fea"
  if [ ! -f "$file" ]; then
    /usr/bin/python3 "$here/generate_fea.py" --lookups "$lookups" --statements $((lookups * 10)) -o "$file"
  fi
  files+=("$file")
done

# wall seconds, CPU seconds (user + system), peak MB of one whole-process run
whole() {
  local out
  out="$(/usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -n 1)"
  awk '{printf "%.3f %.3f %.1f", $1, $2 + $3, $4 / 1024}' <<< "$out"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (a > 0 && b > 0) printf "%.1fx", a / b; else print "-" }'; }

echo "load before: $(uptime)"
printf '%-20s %7s | %-22s %-22s | %-22s %-22s | %8s %8s\n' file MB "zarvel s/cpu/MB" "zarvel 2 cores" \
  "feaLib s/cpu/MB" "feaLib 2 cores" speedup "2 cores"
for file in "${files[@]}"; do
  bytes=$(stat -c %s "$file")
  mb=$(awk -v b="$bytes" 'BEGIN{printf "%.2f", b/1e6}')
  read -r ours_s ours_cpu ours_mb <<< "$(whole "$bench" --runs 0 "$file")"
  read -r pin_s pin_cpu pin_mb <<< "$(whole taskset -c 0,1 "$bench" --runs 0 "$file")"
  if awk -v m="$mb" -v x="$max_mb" 'BEGIN{exit !(m <= x)}'; then
    read -r lib_s lib_cpu lib_mb <<< "$(whole /usr/bin/python3 "$here/fealib_parse.py" "$file")"
    read -r libpin_s libpin_cpu libpin_mb <<< "$(whole taskset -c 0,1 /usr/bin/python3 "$here/fealib_parse.py" "$file")"
  else
    lib_s=0; lib_cpu=-; lib_mb=-; libpin_s=0; libpin_cpu=-; libpin_mb=-
  fi
  printf '%-20s %7s | %-22s %-22s | %-22s %-22s | %8s %8s\n' "$(basename "$file")" "$mb" \
    "$ours_s/$ours_cpu/$ours_mb" "$pin_s/$pin_cpu/$pin_mb" "$lib_s/$lib_cpu/$lib_mb" \
    "$libpin_s/$libpin_cpu/$libpin_mb" "$(ratio "$lib_s" "$ours_s")" "$(ratio "$libpin_s" "$pin_s")"
done
echo
echo "in process (first: cold, wall time; best: best of 5, thread CPU time; scan: the floor):"
"$bench" --runs 5 "${files[@]}"
echo "load after: $(uptime)"
