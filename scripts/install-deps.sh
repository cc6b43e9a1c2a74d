#!/usr/bin/env bash
# Installs every system and npm dependency the project needs on Debian 12.
# Idempotent: when everything is present it only checks and returns quickly.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Package lists live in scripts/packages/*.txt, one Debian package per line;
# lists named *-norecommends.txt are installed with --no-install-recommends.
want=()
want_norec=()
for list in "$here"/packages/*.txt; do
  while read -r pkg _; do
    case "$pkg" in ''|\#*) continue ;; esac
    if [[ "$list" == *-norecommends.txt ]]; then want_norec+=("$pkg"); else want+=("$pkg"); fi
  done < "$list"
done

missing() {
  local out=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then out+=("$p"); fi
  done
  echo "${out[@]:-}"
}

miss="$(missing "${want[@]}")"
miss_norec="$(missing "${want_norec[@]}")"
if [ -n "$miss" ] || [ -n "$miss_norec" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  [ -n "$miss" ] && $SUDO apt-get install -y -q $miss
  # shellcheck disable=SC2086
  [ -n "$miss_norec" ] && $SUDO apt-get install -y -q --no-install-recommends $miss_norec
fi

# The page's tools (Vite 7) need Node.js 20.19 or newer with npm; Debian 12's own nodejs is older.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "Node.js 20 (with npm) is required to build the page; install it and run again." >&2
  exit 1
fi
node_version="$(node -p 'process.versions.node')"
if [ "$(printf '%s\n' 20.19.0 "$node_version" | sort -V | head -n 1)" != 20.19.0 ]; then
  echo "Node.js $node_version is too old for the page's build tools; 20.19 or newer is required." >&2
  exit 1
fi

# npm packages of the page, pinned by its lock file.
if [ -f "$root/zarvel-wasm/package-lock.json" ]; then
  stamp="$root/zarvel-wasm/node_modules/.lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$root/zarvel-wasm/package-lock.json" "$stamp"; then
    (cd "$root/zarvel-wasm" && npm ci --no-audit --no-fund)
    cp "$root/zarvel-wasm/package-lock.json" "$stamp"
  fi
fi
echo "dependencies ok"
