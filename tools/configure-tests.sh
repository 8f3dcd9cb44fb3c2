#!/usr/bin/env bash
# Configures build/sanitize, the one build tree of the tests, the fuzz targets
# and the soak: clang, with AddressSanitizer and UBSan on everything and
# libFuzzer only in the two fuzz programs; ccache when the machine has it.
# Run by tools/test.sh, tools/fuzz/run.sh and tools/soak/run.sh, so all three
# build into the same tree. A tree made before with another compiler is
# configured afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
options=(-DCMAKE_CXX_COMPILER=clang++ -DDUSKMARROW_SANITIZE=ON -DDUSKMARROW_TESTS=ON)
if command -v ccache >/dev/null 2>&1; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/sanitize "${options[@]}" >/dev/null
