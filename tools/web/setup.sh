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

sources_file=/etc/apt/sources.list.d/duskmarrow-deb-src.sources
need_update=0
if ! grep -rqs '^\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # Every binary entry of the machine's Debian sources, once more as a source entry.
  entries="$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      /usr/bin/python3 - "$f" <<'PY'
import sys
text = open(sys.argv[1]).read()
for stanza in text.split("\n\n"):
    fields = {}
    for line in stanza.splitlines():
        if line.startswith("#") or ":" not in line or line.startswith(" "):
            continue
        key, value = line.split(":", 1)
        fields[key.strip()] = value.strip()
    if "deb" not in fields.get("Types", "").split():
        continue
    if "debian" not in fields.get("URIs", ""):
        continue
    print("Types: deb-src")
    for key in ("URIs", "Suites", "Components", "Signed-By"):
        if key in fields:
            print(f"{key}: {fields[key]}")
    print()
PY
    done
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list
    fi
  )"
  if [ -z "$entries" ]; then
    echo "web setup: no Debian entry in the apt sources to derive source entries from" >&2
    exit 1
  fi
  printf '%s\n' "$entries" | "${as_root[@]}" tee "$sources_file" >/dev/null
  need_update=1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  "${as_root[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
