#!/usr/bin/env bash
# Fetches the libraries the game links (as Debian's source packages, through
# tools/libs/sources.sh, shared with the browser build) and compiles them for
# 64-bit Windows with Debian's mingw-w64. Each library lands in the cache under
# its Debian version, so later builds find it and compile only the game.
#   bash tools/windows/build-libs.sh      prints the cache folder on the last line
# The cache: $DUSKMARROW_WINDOWS_CACHE, or ${XDG_CACHE_HOME:-~/.cache}/duskmarrow-windows.
#
# What the game gets: SDL2.dll (built by SDL's own CMake) and libsndfile-1.dll
# (libsndfile with Ogg Vorbis, and MP3 through mpg123 and LAME, inside it: the
# LGPL parts stay a library the player can replace), and static archives of
# SDL2_image (BMP and PNG), SDL2_ttf and FreeType, linked into the programs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${DUSKMARROW_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duskmarrow-windows}"
mkdir -p "$cache/lib"
# shellcheck source=../libs/sources.sh
. "$here/../libs/sources.sh"
host=x86_64-w64-mingw32
lib_cc="$host-gcc-posix"
lib_ar="$host-ar"
lib_cflags=(-O2 -w)
toolchain="$here/mingw.cmake"

# cmake_build SOURCE OUT CMAKE-ARGS...: a library built and installed into OUT by
# its own CMake, in a scratch tree that is removed afterwards.
cmake_build() {
  local src="$1" out="$2"
  shift 2
  local tree="$out.tree"
  rm -rf "$tree"
  cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$out" "$@" >"$out.log" 2>&1 &&
    cmake --build "$tree" -j"$lib_jobs" >>"$out.log" 2>&1 &&
    cmake --install "$tree" >>"$out.log" 2>&1 ||
    { tail -n 30 "$out.log" >&2; echo "libraries: building $src failed (log: $out.log)" >&2; exit 1; }
  rm -rf "$tree" "$out.log"
}

build_sdl2() {
  local v src out
  v="$(debian_version libsdl2)"; out="$cache/lib/libsdl2-$v"
  if start_lib "$cache" libsdl2 "$v"; then
    src="$(fetch libsdl2 "$v")"
    cmake_build "$src" "$out" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
      -DSDL2_DISABLE_UNINSTALL=ON -DSDL_CCACHE=OFF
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
    # BMP and PNG, the latter through the decoder the library carries. The
    # other formats' files are built too: without their switch they only say no.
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

build_mpg123() {
  local v src out
  v="$(debian_version mpg123)"; out="$cache/lib/mpg123-$v"
  if start_lib "$cache" mpg123 "$v"; then
    src="$(fetch mpg123 "$v")"
    # The decoding library alone, with its generic decoders (no assembler needed).
    cmake_build "$src/ports/cmake" "$out" -DBUILD_SHARED_LIBS=OFF -DBUILD_LIBOUT123=OFF \
      -DBUILD_PROGRAMS=OFF -DCPU_TYPE=generic_fpu -DNETWORK=OFF
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

build_lame() {
  local v src out
  v="$(debian_version lame)"; out="$cache/lib/lame-$v"
  if start_lib "$cache" lame "$v"; then
    src="$(fetch lame "$v")"
    # libsndfile's MP3 support takes the encoder too; the game only reads MP3.
    mkdir -p "$out/config"
    cat >"$out/config/config.h" <<'H'
#define STDC_HEADERS 1
#define HAVE_STDINT_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_ERRNO_H 1
#define HAVE_FCNTL_H 1
#define HAVE_LIMITS_H 1
#define HAVE_STRCHR 1
#define HAVE_MEMCPY 1
#define PROTOTYPES 1
#define USE_FAST_LOG 1
#define TAKEHIRO_IEEE754_HACK 1
#define HAVE_XMMINTRIN_H 1
#define MIN_ARCH_SSE 1
#define PACKAGE "lame"
#define VERSION "3.100"
#define SIZEOF_SHORT 2
#define SIZEOF_INT 4
#define SIZEOF_LONG 4
#define SIZEOF_FLOAT 4
#define SIZEOF_DOUBLE 8
typedef float ieee754_float32_t;
typedef double ieee754_float64_t;
typedef long double ieee854_float80_t;
H
    local files=()
    for f in "$src"/libmp3lame/*.c; do
      [ "$(basename "$f")" = mpglib_interface.c ] || files+=("$f")
    done
    compile "$out" libmp3lame -DHAVE_CONFIG_H -I"$out/config" -I"$src/include" -I"$src/libmp3lame" -- \
      "${files[@]}" "$src/libmp3lame/vector/xmm_quantize_sub.c"
    mkdir -p "$out/include/lame"
    cp "$src/include/lame.h" "$out/include/lame/"
    finish_lib "$out" "$src"
  fi
  echo "$out"
}

build_sndfile() {
  local v src out ogg="$1" vorbis="$2" mpg123="$3" lame="$4"
  v="$(debian_version libsndfile)"; out="$cache/lib/libsndfile-$v"
  if start_lib "$cache" libsndfile "$v"; then
    src="$(fetch libsndfile "$v")"
    mkdir -p "$out/config"
    /usr/bin/python3 "$here/../libs/sndfile-config.py" "$src/src/config.h.cmake" "$out/config/config.h" \
      "${v%%-*}" win64
    local s="$src/src" files=() plain=()
    for f in "$s"/*.c "$s"/GSM610/*.c "$s"/G72x/*.c "$s"/ALAC/*.c; do
      case "$(basename "$f")" in
        test_*.c | macos.c | g72x_test.c | alac_decoder_test.c) ;;
        flac.c | ogg_opus.c | ogg_speex.c) plain+=("$f") ;;
        *) files+=("$f") ;;
      esac
    done
    compile "$out" libsndfile-main -I"$out/config" -I"$s" -I"$src/include" -I"$ogg/include" \
      -I"$vorbis/include" -I"$mpg123/include" -I"$lame/include" -- "${files[@]}"
    # FLAC, Opus and Speex left out: their files built without them only say so.
    compile "$out" libsndfile-rest -I"$out/config" -I"$s" -I"$src/include" -DHAVE_EXTERNAL_XIPH_LIBS=0 \
      -- "${plain[@]}"
    # One DLL holding the decoders it uses; only libsndfile's own names are
    # exported from it.
    mkdir -p "$out/bin"
    "$host-gcc-posix" -shared -o "$out/bin/libsndfile-1.dll" \
      -Wl,--whole-archive "$out/lib/libsndfile-main.a" "$out/lib/libsndfile-rest.a" -Wl,--no-whole-archive \
      "$vorbis/lib/libvorbis.a" "$ogg/lib/libogg.a" "$mpg123/lib/libmpg123.a" "$lame/lib/libmp3lame.a" \
      -lshlwapi -static-libgcc -Wl,--exclude-libs,libvorbis.a:libogg.a:libmpg123.a:libmp3lame.a \
      -Wl,--out-implib,"$out/lib/libsndfile.dll.a"
    "$host-strip" --strip-unneeded "$out/bin/libsndfile-1.dll"
    rm -f "$out/lib/libsndfile-main.a" "$out/lib/libsndfile-rest.a"
    cp "$src/include/sndfile.h" "$out/include/"
    # Its licence, and those of the libraries inside it.
    for inner in "$ogg" "$vorbis" "$mpg123" "$lame"; do
      cp "$inner/copyright" "$out/copyright.$(basename "$inner")"
    done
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
mpg123="$(build_mpg123)"
lame="$(build_lame)"
sndfile="$(build_sndfile "$ogg" "$vorbis" "$mpg123" "$lame")"
# What the game's build reads: one line per library folder the game links, in
# link order (the others are inside libsndfile-1.dll).
printf '%s\n' "$sdl2_ttf" "$sdl2_image" "$freetype" "$sndfile" "$sdl2" >"$cache/libraries.txt"
echo "$cache"
