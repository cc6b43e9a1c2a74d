#!/usr/bin/env bash
# Builds every libFuzzer target with clang into build-fuzz/ and runs each for SECONDS (default 45).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${1:-45}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZARVEL_BUILD_FUZZ=ON -DZARVEL_BUILD_TESTS=OFF \
  -DZARVEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build build-fuzz --target help | grep -q '^\.\.\. fuzzers$\|fuzzers:'; then
  echo "no fuzz targets"; exit 0
fi
cmake --build build-fuzz --target fuzzers --parallel "$(nproc)"
status=0
for fuzzer in build-fuzz/fuzzers/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name="$(basename "$fuzzer")"
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=()
  if [ -f "$fuzzer.corpus" ]; then seeds+=("$(cat "$fuzzer.corpus")"); fi
  echo "== $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/$name-" "$work" "${seeds[@]}" > "build-fuzz/$name.log" 2>&1; then
    echo "FAILED: $name"; tail -n 60 "build-fuzz/$name.log"; status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "build-fuzz/$name.log" | tail -n 2 || true
  fi
done
exit $status
