#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in
# build/fuzz and runs each one for the given number of seconds over its corpus.
# The tests run them for 5 seconds each; a long run is one command:
#
#     bash tools/fuzz/run.sh 3600      # an hour per target
#
# New inputs go to build/fuzz/corpus/<target>; the committed seeds and findings
# in tests/fuzz/corpus/<target> are read, never written. A fault stops the run
# with the input saved as build/fuzz/findings/<target>-crash-...: copy it into
# tests/fuzz/corpus/<target>/ so that every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-5}"
jobs="$(nproc)"

CXX=clang++ cmake -S . -B build/fuzz -DDUSKMARROW_SANITIZE=ON -DDUSKMARROW_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build/fuzz -j"$jobs" --target fuzz_map fuzz_script

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
mkdir -p build/fuzz/findings
for target in map script; do
  work="build/fuzz/corpus/$target"
  mkdir -p "$work"
  # The map input holds a header, up to 32 boxes and a whole segment's grid.
  max_len=4096
  [ "$target" = map ] && max_len=6000
  echo "fuzz_$target: $seconds s"
  log="build/fuzz/fuzz_$target.log"
  status=0
  build/fuzz/fuzz_$target -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" \
    "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb|#[0-9]+ +DONE)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz_$target found a fault: the input is in build/fuzz/findings/" >&2
    exit 1
  fi
done
