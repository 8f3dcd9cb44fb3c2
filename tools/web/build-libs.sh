#!/usr/bin/env bash
# Fetches the libraries the game links (as Debian's source packages, with
# apt-get source) and compiles them for WebAssembly with emcc, each straight
# from its sources with a small configuration of ours (their configure scripts
# are far too slow under emcc). Each library lands in the cache folder under
# its Debian version, so later builds find it and compile only the game.
#   bash tools/web/build-libs.sh          prints the cache folder on the last line
# The cache: $DUSKMARROW_WEB_CACHE, or ${XDG_CACHE_HOME:-~/.cache}/duskmarrow-web.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${DUSKMARROW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duskmarrow-web}"
mkdir -p "$cache/src" "$cache/lib"
export NODE_PATH=/usr/share/nodejs
jobs=2
cflags=(-O2 -w)

# The version apt-get source would fetch: the highest one any source entry offers.
debian_version() {
  apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n1
}

# Unpacks the package's sources once (into src/<package>-<version>) and prints the folder.
fetch() {
  local pkg="$1" version="$2" dir="$cache/src/$1-$2"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    # The archive's signature files may be missing from the pool; the .dsc's
    # checksums still vouch for every file.
    (cd "$dir.tmp" && apt-get source -qq --download-only "$pkg=$version" >/dev/null 2>&1 || true)
    local dsc
    dsc="$(ls "$dir.tmp"/*.dsc 2>/dev/null | head -n1)"
    if [ -z "$dsc" ] || ! (cd "$dir.tmp" && dpkg-source -x --no-check "$(basename "$dsc")" tree >/dev/null); then
      echo "web libraries: could not fetch the source package $pkg $version (is there a deb-src entry? see tools/web/setup.sh)" >&2
      exit 1
    fi
    mv "$dir.tmp/tree" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# compile <out-dir> <lib-name> <flags...> -- <sources...>: objects in parallel, then one archive.
compile() {
  local out="$1" name="$2"
  shift 2
  local flags=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out/obj"
  printf '%s\n' "$@" | xargs -P"$jobs" -I{} sh -c '
    src="$1"; shift; obj="$0/obj/$(echo "$src" | tr / _ ).o"
    emcc -c "$src" -o "$obj" "$@" || { echo "failed: $src" >&2; exit 255; }
  ' "$out" {} "${cflags[@]}" "${flags[@]}"
  emar rcs "$out/lib/$name.a" "$out"/obj/*.o
  rm -rf "$out/obj"
}

# Each build goes to lib/<package>-<version>/{include,lib}; a stamp marks it done.
start_lib() {
  local out="$cache/lib/$1-$2"
  if [ -f "$out/.built" ]; then return 1; fi
  rm -rf "$out"
  mkdir -p "$out/include" "$out/lib"
  echo "web libraries: compiling $1 $2" >&2
  return 0
}

build_sdl2() {
  local v src out
  v="$(debian_version libsdl2)"; src="$(fetch libsdl2 "$v")"; out="$cache/lib/libsdl2-$v"
  if start_lib libsdl2 "$v"; then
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
    touch "$out/.built"
  fi
  echo "$out"
}

build_ogg() {
  local v src out
  v="$(debian_version libogg)"; src="$(fetch libogg "$v")"; out="$cache/lib/libogg-$v"
  if start_lib libogg "$v"; then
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
    touch "$out/.built"
  fi
  echo "$out"
}

build_vorbis() {
  local v src out ogg="$1"
  v="$(debian_version libvorbis)"; src="$(fetch libvorbis "$v")"; out="$cache/lib/libvorbis-$v"
  if start_lib libvorbis "$v"; then
    local files=()
    for f in "$src"/lib/*.c; do
      case "$(basename "$f")" in barkmel.c | psytune.c | tone.c) ;; *) files+=("$f") ;; esac
    done
    compile "$out" libvorbis -I"$src/include" -I"$src/lib" -I"$ogg/include" -- "${files[@]}"
    cp -r "$src/include/vorbis" "$out/include/"
    touch "$out/.built"
  fi
  echo "$out"
}

build_freetype() {
  local v src out
  v="$(debian_version freetype)"; src="$(fetch freetype "$v")"; out="$cache/lib/freetype-$v"
  if start_lib freetype "$v"; then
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
    touch "$out/.built"
  fi
  echo "$out"
}

build_sdl2_image() {
  local v src out sdl="$1"
  v="$(debian_version libsdl2-image)"; src="$(fetch libsdl2-image "$v")"; out="$cache/lib/libsdl2-image-$v"
  if start_lib libsdl2-image "$v"; then
    # BMP and PNG, the latter through the decoder the library carries.
    # The other formats' files are built too: without their switch they only
    # say no.
    local files=()
    for f in "$src"/IMG*.c; do [ "$(basename "$f")" = IMG_WIC.c ] || files+=("$f"); done
    compile "$out" libSDL2_image -I"$sdl/include/SDL2" -DLOAD_BMP -DLOAD_PNG -DUSE_STBIMAGE -- "${files[@]}"
    mkdir -p "$out/include/SDL2"
    cp "$src/SDL_image.h" "$out/include/SDL2/"
    touch "$out/.built"
  fi
  echo "$out"
}

build_sdl2_ttf() {
  local v src out sdl="$1" ft="$2"
  v="$(debian_version libsdl2-ttf)"; src="$(fetch libsdl2-ttf "$v")"; out="$cache/lib/libsdl2-ttf-$v"
  if start_lib libsdl2-ttf "$v"; then
    compile "$out" libSDL2_ttf -I"$sdl/include/SDL2" -I"$ft/include" -DTTF_USE_HARFBUZZ=0 -- "$src"/SDL_ttf.c
    mkdir -p "$out/include/SDL2"
    cp "$src/SDL_ttf.h" "$out/include/SDL2/"
    touch "$out/.built"
  fi
  echo "$out"
}

build_sndfile() {
  local v src out ogg="$1" vorbis="$2"
  v="$(debian_version libsndfile)"; src="$(fetch libsndfile "$v")"; out="$cache/lib/libsndfile-$v"
  if start_lib libsndfile "$v"; then
    # The configuration header for a 32-bit little-endian WebAssembly target:
    # WAV, Ogg Vorbis and the rest of the built-in formats; no FLAC, Opus or MP3.
    mkdir -p "$out/config"
    /usr/bin/python3 - "$src/src/config.h.cmake" "$out/config/config.h" "${v%%-*}" <<'PY'
import re, sys
template, target, version = sys.argv[1], sys.argv[2], sys.argv[3]
on = {"COMPILER_IS_GCC", "CPU_CLIPS_POSITIVE", "CPU_IS_LITTLE_ENDIAN", "HAVE_CALLOC", "HAVE_CEIL",
      "HAVE_DECL_S_IRGRP", "HAVE_ENDIAN_H", "HAVE_EXTERNAL_XIPH_LIBS", "HAVE_FLOOR", "HAVE_FMOD",
      "HAVE_FREE", "HAVE_FSTAT", "HAVE_FSYNC", "HAVE_FTRUNCATE", "HAVE_GETPAGESIZE",
      "HAVE_GETTIMEOFDAY", "HAVE_GMTIME", "HAVE_GMTIME_R", "HAVE_INTTYPES_H", "HAVE_LIBM",
      "HAVE_LOCALE_H", "HAVE_LOCALTIME", "HAVE_LOCALTIME_R", "HAVE_LRINT", "HAVE_LRINTF",
      "HAVE_LROUND", "HAVE_LSEEK", "HAVE_MALLOC", "HAVE_MEMORY_H", "HAVE_OPEN", "HAVE_READ",
      "HAVE_REALLOC", "HAVE_SETLOCALE", "HAVE_SNPRINTF", "HAVE_SSIZE_T", "HAVE_STDINT_H",
      "HAVE_STDLIB_H", "HAVE_STRINGS_H", "HAVE_STRING_H", "HAVE_SYS_STAT_H", "HAVE_SYS_TIME_H",
      "HAVE_SYS_TYPES_H", "HAVE_UNISTD_H", "HAVE_STDBOOL_H", "HAVE_VSNPRINTF", "HAVE_WRITE"}
sizes = {"DOUBLE": 8, "FLOAT": 4, "INT": 4, "INT64_T": 8, "LOFF_T": 8, "LONG": 4, "LONG_LONG": 8,
         "OFF64_T": 8, "OFF_T": 8, "SHORT": 2, "SIZE_T": 4, "SSIZE_T": 4, "VOIDP": 4, "WCHAR_T": 4}
out = []
for line in open(template):
    m = re.match(r"#cmakedefine01 (\w+)", line)
    if m:
        name = m.group(1)
        value = 1 if name in on else 0
        # Left open so that single files can be compiled without a feature.
        out.append(f"#ifndef {name}\n#define {name} {value}\n#endif\n")
        continue
    m = re.match(r"#cmakedefine (\w+)", line)
    if m:
        out.append(f"#define {m.group(1)} 1\n" if m.group(1) in on else f"/* #undef {m.group(1)} */\n")
        continue
    m = re.match(r"@SIZEOF_(\w+)_CODE@", line)
    if m:
        out.append(f"#define SIZEOF_{m.group(1)} {sizes[m.group(1)]}\n")
        continue
    line = line.replace("@INLINE_CODE@", "")
    line = line.replace("@PACKAGE_NAME@", "libsndfile").replace("@PACKAGE_BUGREPORT@", "")
    line = line.replace("@PACKAGE_URL@", "").replace("@CPACK_PACKAGE_VERSION_FULL@", version)
    line = line.replace("@PROJECT_VERSION@", version)
    out.append(line)
open(target, "w").write("".join(out))
PY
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
    touch "$out/.built"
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
