#!/usr/bin/env bash
# Fetches the libraries the game links (as Debian's source packages, through
# tools/libs/sources.sh, shared with the Windows build) and compiles them for
# WebAssembly with emcc, each straight from its sources with a small
# configuration of ours (their configure scripts are far too slow under emcc). Each library lands in the cache folder under
# its Debian version, so later builds find it and compile only the game.
#   bash tools/web/build-libs.sh          prints the cache folder on the last line
# The cache: $DUSKMARROW_WEB_CACHE, or ${XDG_CACHE_HOME:-~/.cache}/duskmarrow-web.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${DUSKMARROW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duskmarrow-web}"
mkdir -p "$cache/lib"
export NODE_PATH=/usr/share/nodejs
# shellcheck source=../libs/sources.sh
. "$here/../libs/sources.sh"
lib_cc=emcc
lib_ar=emar
lib_cflags=(-O2 -w)

build_sdl2() {
  local v src out
  v="$(debian_version libsdl2)"; out="$cache/lib/libsdl2-$v"
  if start_lib "$cache" libsdl2 "$v"; then
    src="$(fetch libsdl2 "$v")"
    local s="$src/src" files=()
    for d in "$s" atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file \
             filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten joystick/virtual \
             libm loadso/dlopen locale locale/emscripten misc misc/emscripten power power/emscripten \
             render render/opengles2 render/software sensor sensor/dummy stdlib thread thread/generic \
             timer timer/unix video video/emscripten video/yuv2rgb; do
      case "$d" in /*) ;; *) d="$s/$d" ;; esac
      files+=("$d"/*.c)
    done
    compile "$out" libSDL2 -I"$src/include" -I"$s" -- "${files[@]}"
    mkdir -p "$out/include/SDL2"
    cp "$src"/include/*.h "$out/include/SDL2/"
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

# Ogg, Vorbis, FreeType, SDL2_image and SDL2_ttf, compiled alike everywhere.
. "$here/../libs/recipes.sh"

build_sndfile() {
  local v src out ogg="$1" vorbis="$2"
  v="$(debian_version libsndfile)"; out="$cache/lib/libsndfile-$v"
  if start_lib "$cache" libsndfile "$v"; then
    src="$(fetch libsndfile "$v")"
    # The configuration header for a 32-bit little-endian WebAssembly target:
    # WAV, Ogg Vorbis and the rest of the built-in formats; no FLAC, Opus or MP3.
    mkdir -p "$out/config"
    /usr/bin/python3 "$here/../libs/sndfile-config.py" "$src/src/config.h.cmake" "$out/config/config.h" \
      "${v%%-*}" wasm32
    local s="$src/src" files=() plain=()
    for f in "$s"/*.c "$s"/GSM610/*.c "$s"/G72x/*.c "$s"/ALAC/*.c; do
      case "$(basename "$f")" in
        test_*.c | macos.c | windows.c | g72x_test.c | alac_decoder_test.c) ;;
        flac.c | ogg_opus.c | ogg_speex.c | mpeg*.c) plain+=("$f") ;;
        *) files+=("$f") ;;
      esac
    done
    compile "$out" libsndfile -I"$out/config" -I"$s" -I"$src/include" -I"$ogg/include" -I"$vorbis/include" -- "${files[@]}"
    mv "$out/lib/libsndfile.a" "$out/lib/libsndfile-main.a"
    # FLAC, Opus, Speex and MP3 left out: their files built without them only say so.
    compile "$out" libsndfile-rest -I"$out/config" -I"$s" -I"$src/include" -DHAVE_EXTERNAL_XIPH_LIBS=0 -DHAVE_MPEG=0 -- "${plain[@]}"
    mkdir -p "$out/obj"
    (cd "$out/obj" && emar x ../lib/libsndfile-main.a && emar x ../lib/libsndfile-rest.a && emar rcs ../lib/libsndfile.a ./*.o)
    rm -rf "$out/obj" "$out/lib/libsndfile-main.a" "$out/lib/libsndfile-rest.a"
    cp "$src/include/sndfile.h" "$out/include/"
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

sdl2="$(build_sdl2)"
ogg="$(build_ogg)"
vorbis="$(build_vorbis "$ogg")"
freetype="$(build_freetype)"
sdl2_image="$(build_sdl2_image "$sdl2")"
sdl2_ttf="$(build_sdl2_ttf "$sdl2" "$freetype")"
sndfile="$(build_sndfile "$ogg" "$vorbis")"
# What the game's build reads: one line per library folder, in link order.
printf '%s\n' "$sdl2_ttf" "$sdl2_image" "$sndfile" "$vorbis" "$ogg" "$freetype" "$sdl2" >"$cache/libraries.txt"
echo "$cache"
