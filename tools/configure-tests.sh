#!/usr/bin/env bash
# Configures build/sanitize, the one build tree of the tests, the fuzz targets
# and the soak: clang, with AddressSanitizer and UBSan on everything and
# libFuzzer only in the two fuzz programs; ccache when the machine has it.
# Run by tools/test.sh, tools/fuzz/run.sh and tools/soak/run.sh, so all three
# build into the same tree.
#
# Built for a quick build from scratch: with Ninja when the machine has it, and
# as a unity build (each target's sources compiled a few at a time in one
# file, so the headers they share, GoogleTest's above all, are read once per
# batch instead of once per file). A tree made before with another generator is
# configured afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build/sanitize
options=(-DCMAKE_CXX_COMPILER=clang++ -DDUSKMARROW_SANITIZE=ON -DDUSKMARROW_TESTS=ON
         -DCMAKE_UNITY_BUILD=ON)
generator="Unix Makefiles"
if command -v ninja >/dev/null 2>&1; then
  generator=Ninja
fi
if command -v ccache >/dev/null 2>&1; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ -f "$tree/CMakeCache.txt" ] &&
   ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$tree/CMakeCache.txt"; then
  rm -rf "$tree/CMakeCache.txt" "$tree/CMakeFiles"
fi
cmake -S . -B "$tree" -G "$generator" "${options[@]}" >/dev/null
