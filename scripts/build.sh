#!/usr/bin/env bash
# Installs dependencies and builds everything into build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
./scripts/install-deps.sh
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S . -B build -G Ninja -DZARVEL_WERROR="${ZARVEL_WERROR:-$werror}" ${ZARVEL_CMAKE_ARGS:-}
cmake --build build --parallel "$(nproc)"
