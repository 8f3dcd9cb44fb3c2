#!/usr/bin/env bash
# Installs what is missing, then builds every test, the programs they run and
# the fuzz targets in one tree, build/sanitize (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer on everything; see tools/configure-tests.sh), and
# checks that every header compiles alone. Runs the fuzz targets for a few
# seconds each; then, side by side, the browser build's tests, the Windows
# build's tests and every CTest test that needs no display (the play command's
# own build among them); last, alone, the tests that open real windows. Any
# failure, any sanitizer report, fails the run: nothing is run a second time.
# Each phase and stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
phase_start=$SECONDS
phase() {
  echo "test.sh: $1 took $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

bash tools/setup.sh
phase "setup"

bash tools/configure-tests.sh
cmake --build build/sanitize -j"$jobs" --target duskmarrow_tests route-script
phase "build"

# The Debian package, made in the background from here on: its test (Package.*
# in tests/desktop/InstallTest.cpp) makes it again under the same lock, so it
# waits for this one and then finds it made. A failure here is left for that
# test to report.
mkdir -p build/test-logs
bash tools/deb/make-deb.sh >build/test-logs/make-deb.log 2>&1 &
package_pid=$!

# The map reader, the runner's script reader, the settings and the replay
# reader under libFuzzer, five seconds each over their corpus, two at a time;
# longer: tools/fuzz/run.sh.
DUSKMARROW_TREE_READY=1 bash tools/fuzz/run.sh 5 || {
  status=$?
  wait "$package_pid" || true
  exit "$status"
}
phase "fuzz"

# Three stages side by side, each mostly waiting on processes of its own: the
# browser build played in Debian's chromium (tests/web), the Windows zip run
# under Wine on a virtual display (tests/windows), and the CTest tests that
# need no display (everything but the window tests, whose label is desktop).
# Each writes its log under build/test-logs, printed whole when it ends.
declare -A stage_pid stage_start
start_stage() {
  local name="$1"
  shift
  stage_start[$name]=$(date +%s)
  rm -f "build/test-logs/$name.end"
  # Each stage notes when it ended, since they are waited for in turn.
  ( status=0
    "$@" || status=$?
    date +%s >"build/test-logs/$name.end"
    exit "$status" ) >"build/test-logs/$name.log" 2>&1 &
  stage_pid[$name]=$!
}
failed=()
end_stage() {
  local name="$1" status=0
  wait "${stage_pid[$name]}" || status=$?
  local took=$(( $(cat "build/test-logs/$name.end" 2>/dev/null || date +%s) - ${stage_start[$name]} ))
  echo "==== test.sh: the $name stage's output"
  cat "build/test-logs/$name.log"
  if [ "$status" -eq 0 ]; then
    echo "test.sh: $name passed in $took s"
  else
    echo "test.sh: $name FAILED (exit $status) after $took s"
    failed+=("$name")
  fi
}
# The board's page in chromium serves the browser build, so it runs in the
# browser stage once that build is made, and fails rather than skips there.
web_stage() {
  bash tools/web/test.sh &&
    DUSKMARROW_REQUIRE_WEB=1 ctest --test-dir build/sanitize --output-on-failure \
      -R '^BoardPage\.InChromium$'
}
export DUSKMARROW_TREE_READY=1
start_stage web web_stage
start_stage windows bash tools/windows/test.sh
start_stage tests ctest --test-dir build/sanitize --output-on-failure -j"$jobs" -LE '^desktop$' \
  -E '^BoardPage\.InChromium$'
end_stage tests
end_stage windows
end_stage web
phase "the browser, Windows and no-display stages"

# The window tests, alone on the machine: real windows drawn in software
# starve beside other work (frames come late and grabs read stale sizes). The
# run ends with CTest's summary of them.
window_status=0
ctest --test-dir build/sanitize --output-on-failure -L '^desktop$' || window_status=$?
phase "window tests"
[ "$window_status" -eq 0 ] || failed+=("window tests")

wait "$package_pid" || echo "test.sh: making the Debian package failed (build/test-logs/make-deb.log)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed: ${failed[*]}"
  exit 1
fi
