#!/usr/bin/env bash
# Builds the game for 64-bit Windows with Debian's mingw-w64 and makes the zip
# players download, build/windows/duskmarrow-<version>-windows-x64.zip: the
# game (duskmarrow.exe), the headless runner (duskmarrow-headless.exe), the two
# libraries they load (SDL2.dll, libsndfile-1.dll), the data, the font the
# words are drawn in (fonts\, from Debian's fonts-dejavu-core), a README.txt
# for players and the licences. The version is the newest release in the
# metainfo file. The libraries are compiled once per Debian version into a
# cache outside the repository (tools/windows/build-libs.sh); later builds
# compile only the game.
#   bash tools/windows/build.sh           prints the zip's path on the last line
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$SECONDS
bash tools/windows/setup.sh
cache="$(bash tools/windows/build-libs.sh | tail -n1)"
echo "windows build: libraries ready after $((SECONDS - start)) s"
mapfile -t libraries <"$cache/libraries.txt"
libs="$(IFS=';'; echo "${libraries[*]}")"

metainfo=dist/io.github.duskmarrow.Duskmarrow.metainfo.xml
release="$(/usr/bin/python3 - "$metainfo" <<'PY'
import sys
import xml.etree.ElementTree as tree
versions = [r.get("version") for r in tree.parse(sys.argv[1]).iter("release")]
key = lambda v: [int(part) if part.isdigit() else 0 for part in v.split(".")]
print(max(versions, key=key) if versions else "")
PY
)"
[ -n "$release" ] || { echo "windows build: no release in $metainfo" >&2; exit 1; }

tree=build/windows/tree
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); else launcher=(); fi
cmake -S platform/windows -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/windows/mingw.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON "-DWINDOWS_LIBRARIES=$libs" \
  "-DWINDOWS_RELEASE=$release" "${launcher[@]}" >/dev/null
cmake --build "$tree" -j2

# The folder the zip holds, laid out afresh.
name="duskmarrow-$release-windows-x64"
stage="build/windows/$name"
rm -rf "$stage"
mkdir -p "$stage/licences"
cp "$tree/duskmarrow.exe" "$tree/duskmarrow-headless.exe" "$stage/"
for dir in "${libraries[@]}"; do
  if [ -d "$dir/bin" ]; then
    for dll in "$dir"/bin/*.dll; do
      x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/$(basename "$dll")" "$dll"
    done
  fi
  for copyright in "$dir"/copyright*; do
    # libsdl2-2.26.5+dfsg-1/copyright.libogg-1.3.5-3 -> libogg-1.3.5-3.txt
    case "$(basename "$copyright")" in
      copyright) licence="$(basename "$dir")" ;;
      *) licence="$(basename "$copyright" | sed 's/^copyright\.//')" ;;
    esac
    cp "$copyright" "$stage/licences/$licence.txt"
  done
done
# The font, beside the program where the game looks for it
# (platform/FontFinder.cpp): the files of Debian's installed package, with its
# copyright.
mkdir -p "$stage/fonts"
for font in DejaVuSans-Bold.ttf DejaVuSans.ttf; do
  file="$(dpkg -L fonts-dejavu-core | grep "/$font\$" | head -n1)"
  [ -n "$file" ] || { echo "windows build: fonts-dejavu-core has no $font" >&2; exit 1; }
  cp "$file" "$stage/fonts/$font"
done
cp /usr/share/doc/fonts-dejavu-core/copyright \
  "$stage/licences/fonts-dejavu-core-$(dpkg-query -W -f='${Version}' fonts-dejavu-core).txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
# The copyright files name Debian's shared licence texts (the LGPL, ...) by
# their place on a Debian system; the player gets them beside the rest.
for common in $(grep -ho '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$stage"/licences/*.txt | sort -u); do
  [ -f "$common" ] && cp "$common" "$stage/licences/$(basename "$common").txt"
done
cp -r data "$stage/data"
# Windows' own editors want CR LF line ends.
sed -e "s/@RELEASE@/$release/" -e 's/$/\r/' tools/windows/player-readme.txt >"$stage/README.txt"
for text in "$stage"/licences/*.txt; do sed -i 's/\r*$/\r/' "$text"; done

zip="build/windows/$name.zip"
rm -f "$zip"
(cd build/windows && zip -qr -X "$name.zip" "$name")
echo "windows build: done in $((SECONDS - start)) s, $(du -k "$zip" | cut -f1) KiB"
echo "$zip"
