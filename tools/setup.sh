#!/usr/bin/env bash
# Installs the Debian packages the game needs, when any is missing: through
# apt-get as root, otherwise through sudo.
#   bash tools/setup.sh play   what building and playing need
#   bash tools/setup.sh deb    that, and what making the Debian package needs
#   bash tools/setup.sh        all that, and what the tests and tools need
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsndfile1-dev libfontconfig-dev
  fonts-dejavu-core
)
# The leaderboard (duskmarrow-board), built with the game: HTTP, JSON, its
# SQLite and PostgreSQL stores, and the desktop's sending of runs.
board_packages=(
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libcurl4-openssl-dev
)
test_packages=(
  libgtest-dev clang libclang-rt-14-dev ninja-build
  python3-pil python3-numpy
  # Real windows for the desktop tests: a virtual display, a window manager,
  # keys and window moves, screen grabs, and the launcher and metainfo checks.
  xvfb openbox xdotool x11-utils imagemagick desktop-file-utils appstream
  # The Debian package: its dependencies computed, then checked.
  lintian
  # The board's tests start a PostgreSQL cluster of their own.
  postgresql
)
deb_packages=(dpkg-dev)

packages=("${play_packages[@]}" "${board_packages[@]}")
case "${1:-all}" in
  play) ;;
  deb) packages+=("${deb_packages[@]}") ;;
  *) packages+=("${deb_packages[@]}" "${test_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: these Debian packages are missing and there is neither root nor sudo to install them:" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
