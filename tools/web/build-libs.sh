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

build_ogg() {
  local v src out
  v="$(debian_version libogg)"; out="$cache/lib/libogg-$v"
  if start_lib "$cache" libogg "$v"; then
    src="$(fetch libogg "$v")"
    mkdir -p "$out/include/ogg"
    cp "$src"/include/ogg/{ogg.h,os_types.h} "$out/include/ogg/"
    cat >"$out/include/ogg/config_types.h" <<'H'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
H
    compile "$out" libogg -I"$out/include" -- "$src"/src/bitwise.c "$src"/src/framing.c
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

build_vorbis() {
  local v src out ogg="$1"
  v="$(debian_version libvorbis)"; out="$cache/lib/libvorbis-$v"
  if start_lib "$cache" libvorbis "$v"; then
    src="$(fetch libvorbis "$v")"
    local files=()
    for f in "$src"/lib/*.c; do
      case "$(basename "$f")" in barkmel.c | psytune.c | tone.c) ;; *) files+=("$f") ;; esac
    done
    compile "$out" libvorbis -I"$src/include" -I"$src/lib" -I"$ogg/include" -- "${files[@]}"
    cp -r "$src/include/vorbis" "$out/include/"
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

build_freetype() {
  local v src out
  v="$(debian_version freetype)"; out="$cache/lib/freetype-$v"
  if start_lib "$cache" freetype "$v"; then
    src="$(fetch freetype "$v")"
    # Only what reading and drawing TrueType fonts takes.
    mkdir -p "$out/config"
    cat >"$out/config/duskmarrow-ftmodule.h" <<'H'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
H
    local b="$src/src/base"
    compile "$out" libfreetype -DFT2_BUILD_LIBRARY -I"$src/include" -I"$out/config" \
      '-DFT_CONFIG_MODULES_H=<duskmarrow-ftmodule.h>' -- \
      "$b"/ftsystem.c "$b"/ftinit.c "$b"/ftdebug.c "$b"/ftbase.c "$b"/ftbbox.c "$b"/ftbitmap.c \
      "$b"/ftglyph.c "$b"/ftstroke.c "$b"/ftsynth.c "$b"/ftmm.c \
      "$src"/src/truetype/truetype.c "$src"/src/sfnt/sfnt.c "$src"/src/smooth/smooth.c \
      "$src"/src/autofit/autofit.c "$src"/src/psnames/psnames.c "$src"/src/gzip/ftgzip.c
    cp -r "$src"/include/* "$out/include/"
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

build_sdl2_image() {
  local v src out sdl="$1"
  v="$(debian_version libsdl2-image)"; out="$cache/lib/libsdl2-image-$v"
  if start_lib "$cache" libsdl2-image "$v"; then
    src="$(fetch libsdl2-image "$v")"
    # BMP and PNG, the latter through the decoder the library carries.
    # The other formats' files are built too: without their switch they only
    # say no.
    local files=()
    for f in "$src"/IMG*.c; do [ "$(basename "$f")" = IMG_WIC.c ] || files+=("$f"); done
    compile "$out" libSDL2_image -I"$sdl/include/SDL2" -DLOAD_BMP -DLOAD_PNG -DUSE_STBIMAGE -- "${files[@]}"
    mkdir -p "$out/include/SDL2"
    cp "$src/SDL_image.h" "$out/include/SDL2/"
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

build_sdl2_ttf() {
  local v src out sdl="$1" ft="$2"
  v="$(debian_version libsdl2-ttf)"; out="$cache/lib/libsdl2-ttf-$v"
  if start_lib "$cache" libsdl2-ttf "$v"; then
    src="$(fetch libsdl2-ttf "$v")"
    compile "$out" libSDL2_ttf -I"$sdl/include/SDL2" -I"$ft/include" -DTTF_USE_HARFBUZZ=0 -- "$src"/SDL_ttf.c
    mkdir -p "$out/include/SDL2"
    cp "$src/SDL_ttf.h" "$out/include/SDL2/"
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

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
