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

# Ogg, Vorbis, FreeType, SDL2_image and SDL2_ttf, compiled alike everywhere.
. "$here/../libs/recipes.sh"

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
