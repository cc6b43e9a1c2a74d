#!/usr/bin/env bash
# Builds everything (scripts/build.sh) and starts the editor.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
exec "$root/build/bin/zarvel"
