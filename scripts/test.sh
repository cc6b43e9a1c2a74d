#!/usr/bin/env bash
# Installs dependencies, builds, and runs every test suite. Fails when any test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
./scripts/build.sh
status=0
# C++ unit, integration and end-to-end tests (the end-to-end ones start their own Xvfb).
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600 || status=1
# Page logic.
if [ -f zarvel-wasm/package.json ] && grep -q '"test"' zarvel-wasm/package.json; then
  (cd zarvel-wasm && npm test) || status=1
fi
# Short fuzzing runs of every libFuzzer target.
if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh "${ZARVEL_FUZZ_SECONDS:-45}" || status=1
fi
exit $status
