"""Writes libsndfile's config.h for a build without its CMake, from the
package's own template (src/config.h.cmake), for one of the systems the game is
compiled for:
    sndfile-config.py TEMPLATE OUT VERSION wasm32|win64
wasm32: the browser build (Emscripten's C library, 32-bit little-endian).
win64: 64-bit Windows with mingw-w64 (files through the Windows API).
Every format the library has built in is on; the Xiph ones (Ogg Vorbis) and MP3
take their libraries.
"""
import re
import sys

template, target, version, system = sys.argv[1:5]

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
if system == "win64":
    # What mingw-w64's C library lacks; files are read and written through the
    # Windows API, and the library is a DLL. Long stays 32 bits on Windows.
    on -= {"HAVE_DECL_S_IRGRP", "HAVE_ENDIAN_H", "HAVE_FSYNC", "HAVE_GETPAGESIZE", "HAVE_GMTIME_R",
           "HAVE_LOCALTIME_R"}
    on |= {"HAVE_MPEG", "OS_IS_WIN32", "USE_WINDOWS_API", "WIN32_TARGET_DLL"}
    sizes.update({"OFF_T": 4, "SIZE_T": 8, "SSIZE_T": 8, "VOIDP": 8, "WCHAR_T": 2})
elif system != "wasm32":
    sys.exit(f"sndfile-config.py: unknown system {system}")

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
