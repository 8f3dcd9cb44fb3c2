#!/usr/bin/env bash
# What the web build needs beyond the desktop's packages: Debian's emscripten,
# chromium and Node for the browser tests, and source entries for the archive
# this machine already uses (so that the libraries can be fetched as Debian's
# source packages and compiled for WebAssembly). The source entries are made
# from the machine's own apt sources; no archive address is written here.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(emscripten chromium nodejs npm sox libsox-fmt-all rsync fonts-dejavu-core xvfb xauth)
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node from another source than Debian counts: only the command matters.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi

need_update=0
# shellcheck source=../libs/deb-src.sh
. tools/libs/deb-src.sh

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  "${as_root[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
