#!/usr/bin/env bash
# What the Windows build needs beyond the desktop's packages: Debian's
# mingw-w64 cross compiler (its posix thread model, for std::thread), CMake and
# Ninja, zip, Pillow for the icon, the font the zip carries, and source entries for the archive this
# machine already uses (the libraries are compiled from Debian's source
# packages). With --test, also what the tests under Wine take: Wine, a virtual
# display, xdotool to find the game's window, ImageMagick to grab it, and Node.
#   bash tools/windows/setup.sh [--test]
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  cmake ninja-build zip python3-pil dpkg-dev fonts-dejavu-core)
if [ "${1:-}" = --test ]; then
  packages+=(wine wine64 xvfb xauth xdotool imagemagick unzip)
  # Node runs the tests; one from another source than Debian counts too.
  command -v node >/dev/null || packages+=(nodejs)
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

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
