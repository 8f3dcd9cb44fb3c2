#!/usr/bin/env bash
# Builds the browser version of the game into build/web/site (the page, the
# game's WebAssembly and JavaScript, its data package), and the headless
# runner for Node into build/web/tree. The libraries are compiled once per
# Debian version into a cache outside the repository (tools/web/build-libs.sh);
# later builds compile only the game.
#   bash tools/web/build.sh
# Then serve it: bash tools/web/serve.sh PORT
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
start=$SECONDS
bash tools/web/setup.sh
cache="$(bash tools/web/build-libs.sh | tail -n1)"
echo "web build: libraries ready after $((SECONDS - start)) s"
mapfile -t libraries <"$cache/libraries.txt"
libs="$(IFS=';'; echo "${libraries[*]}")"

# Debian's emscripten with Debian's Node: emcc's optimiser needs Node's module
# folder, and the toolchain file is used as it is (emcmake passes a Node option
# that Node 20 refuses).
export NODE_PATH=/usr/share/nodejs
tree=build/web/tree

# The data as the page gets it: the game's own files, with the tunes encoded a
# second time at a lower bit rate (about 96 kbit/s in place of 160) so that the
# whole download stays small; the same tunes at the same level and length.
# Each is encoded once and kept until its source changes.
staged=build/web/data
mkdir -p "$staged"
rsync -a --delete --exclude icons --exclude '*.ogg' --exclude '*.ogg.src' data/ "$staged/" 2>/dev/null ||
  { rm -rf "$staged"; mkdir -p "$staged"; cp -r data/. "$staged/"; rm -rf "$staged/icons" "$staged"/*.ogg; }
for tune in data/*.ogg; do
  name="$(basename "$tune")"
  sum="$(md5sum <"$tune" | cut -c1-32)"
  if [ "$(cat "$staged/$name.src" 2>/dev/null)" != "$sum" ] || [ ! -f "$staged/$name" ]; then
    sox "$tune" -C 2 "$staged/$name.tmp.ogg"
    mv "$staged/$name.tmp.ogg" "$staged/$name"
    echo "$sum" >"$staged/$name.src"
  fi
done
toolchain="$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake"
[ -f "$toolchain" ] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); else launcher=(); fi
cmake -S platform/web -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_UNITY_BUILD=ON \
  "-DWEB_LIBRARIES=$libs" "-DWEB_DATA=$root/$staged" "${launcher[@]}" >/dev/null
cmake --build "$tree" -j2

site=build/web/site
mkdir -p "$site"
cp "$tree"/duskmarrow.{js,wasm,data} "$site/"
cp platform/web/page/* "$site/"
sed -i "s/@DATA_BYTES@/$(stat -c%s "$site/duskmarrow.data")/" "$site/page.js"
# The server sends these compressed where the browser takes it.
for f in "$site"/duskmarrow.{js,wasm,data}; do gzip -6nc "$f" >"$f.gz"; done
echo "web build: done in $((SECONDS - start)) s; serve it with: bash tools/web/serve.sh 8080"
ls -l "$site"
