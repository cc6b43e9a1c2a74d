#!/usr/bin/env bash
# Installs dependencies, builds, and runs every test suite. Fails when any test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
./scripts/build.sh
status=0
# C++ unit, integration and end-to-end tests (the end-to-end ones start their own Xvfb).
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600 || status=1
# Page logic, and the page's types.
(cd zarvel-wasm && npm test) || status=1
(cd zarvel-wasm && npm run typecheck) || status=1
# Short fuzzing runs of every libFuzzer target.
./scripts/fuzz.sh "${ZARVEL_FUZZ_SECONDS:-45}" || status=1
exit $status
