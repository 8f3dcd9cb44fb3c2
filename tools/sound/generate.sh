#!/usr/bin/env bash
# Regenerates every sound file in data/: the six effects, the menu chime and
# the four tunes, then checks them (tools/sound/check.py) and measures them as
# the game plays them (tools/sound/measure.py).
#
#   bash tools/sound/generate.sh              everything
#   bash tools/sound/generate.sh calm boss    effects and only these tunes
#
# Installs the Debian packages it needs first when they are missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$(cd "$here/../.." && pwd)/data"
packages=(fluidsynth fluid-soundfont-gm vorbis-tools lame sox python3-numpy)

missing() {
  for tool in fluidsynth oggenc oggdec lame sox soxi; do
    command -v "$tool" >/dev/null 2>&1 || return 0
  done
  [ -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ] || return 0
  /usr/bin/python3 -c "import numpy" >/dev/null 2>&1 || return 0
  return 1
}

if missing; then
  echo "Installing: ${packages[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${packages[@]}"
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${packages[@]}"
  else
    echo "The sound generator needs these Debian packages: ${packages[*]}" >&2
    echo "Install them as root (apt-get install ${packages[*]}) and run this again." >&2
    exit 1
  fi
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$data"
cd "$here"
/usr/bin/python3 effects.py "$data" "$tmp"
/usr/bin/python3 music.py "$data" "$tmp" "$@"
/usr/bin/python3 check.py "$data"
/usr/bin/python3 measure.py "$(cd "$here/../.." && pwd)"
