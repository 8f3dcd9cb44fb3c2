#!/usr/bin/env bash
# Builds the fuzz targets (clang: libFuzzer, AddressSanitizer, UBSan) in the
# tests' tree, build/sanitize, and runs each one over its corpus for the given
# number of seconds, or until it has run the given number of inputs, whichever
# comes first. The test command runs them for 5 seconds each; long runs are
#
#     bash tools/fuzz/run.sh 3600              # an hour per target
#     bash tools/fuzz/run.sh 86400 10000000    # ten million inputs per target
#
# New inputs go to build/sanitize/fuzz/corpus/<target>; the committed seeds and
# findings in tests/fuzz/corpus/<target> are read, never written. A fault stops
# the run with the input saved as build/sanitize/fuzz/findings/<target>-crash-...:
# copy it into tests/fuzz/corpus/<target>/ so that every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-5}"
runs="${2:--1}"
tree=build/sanitize

if [ "${DUSKMARROW_TREE_READY:-}" != 1 ]; then
  bash tools/configure-tests.sh
  cmake --build "$tree" -j"$(nproc)" --target fuzz_map fuzz_script fuzz_settings fuzz_replay
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
mkdir -p "$tree"/fuzz/findings

# One target over its corpus; its summary, or the end of its log when it found
# a fault (status 1).
fuzz() {
  local target="$1" work="$tree/fuzz/corpus/$1" max_len=4096 status=0
  mkdir -p "$work"
  # The map input holds a header, up to 32 boxes and a whole segment's grid.
  [ "$target" = map ] && max_len=6000
  # A whole game's replay is a few KiB.
  [ "$target" = replay ] && max_len=8192
  local log="$tree/fuzz/fuzz_$target.log"
  "$tree"/fuzz_$target -max_total_time="$seconds" -runs="$runs" -max_len="$max_len" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$tree/fuzz/findings/$target-" \
    "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  echo "fuzz_$target: $seconds s$([ "$runs" -ge 0 ] && echo " or $runs inputs")"
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb|#[0-9]+ +DONE)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz_$target found a fault: the input is in $tree/fuzz/findings/" >&2
    return 1
  fi
}

# The targets run as many at a time as the machine has cores (each is one
# thread), each for its own full time; their reports come out whole, one
# after the other.
width="$(nproc)"
failed=0
targets=(map script settings replay)
for ((first = 0; first < ${#targets[@]}; first += width)); do
  pids=()
  for target in "${targets[@]:first:width}"; do
    fuzz "$target" >"$tree/fuzz/report_$target.txt" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed=1
    cat "$tree/fuzz/report_${targets[first + i]}.txt"
  done
done
exit "$failed"
