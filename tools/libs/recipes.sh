# Sourced by the scripts that compile the game's libraries for another system
# (tools/web/build-libs.sh, tools/windows/build-libs.sh), after sources.sh and
# after they have set their compiler, its flags and their cache: the libraries
# built the same way from their sources on every such system, each function
# printing the library's folder in the cache.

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
