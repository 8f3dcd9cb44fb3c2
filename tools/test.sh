#!/usr/bin/env bash
# Installs what is missing, builds the game and the runner, then builds every
# test under AddressSanitizer and UndefinedBehaviorSanitizer and runs them
# (any report fails the run), then runs the fuzz targets for a few seconds each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs="$(nproc)"

# The plain build holds the game and its tools; the tests are built once, below.
cmake -S . -B build -DDUSKMARROW_TESTS=OFF >/dev/null
cmake --build build -j"$jobs"

cmake -S . -B build/sanitize -DDUSKMARROW_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy

# The map reader and the runner's script reader under libFuzzer (clang, in
# build/fuzz), five seconds each over their corpus; longer: tools/fuzz/run.sh.
bash tools/fuzz/run.sh 5

# Last, so that the run ends with the test summary.
ctest --test-dir build/sanitize --output-on-failure -j"$jobs"
