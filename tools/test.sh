#!/usr/bin/env bash
# Installs what is missing, then builds every test, the programs they run and
# the fuzz targets in one tree, build/sanitize (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer on everything; see tools/configure-tests.sh), runs
# the fuzz targets for a few seconds each, the browser build's and the Windows
# build's tests, and every test with CTest (any sanitizer report fails the
# run). Each phase says how long it took.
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
cmake --build build/sanitize -j"$jobs" --target duskmarrow_tests
phase "build"

# The Debian package, made in the background beside the fuzz targets, the
# browser stage and the tests: its test (Package.* in
# tests/desktop/InstallTest.cpp) makes it again under the same lock, so it
# waits for this one and then finds it made. A failure here is left for that
# test to report.
mkdir -p build
bash tools/deb/make-deb.sh >build/make-deb.log 2>&1 &
package_pid=$!

# The map reader, the runner's script reader, the settings and the replay
# reader under libFuzzer, five seconds each over their corpus, two at a time;
# longer: tools/fuzz/run.sh.
fuzz_status=0
DUSKMARROW_TREE_READY=1 bash tools/fuzz/run.sh 5 || fuzz_status=$?
phase "fuzz"
if [ "$fuzz_status" -ne 0 ]; then
  wait "$package_pid" || true
  exit "$fuzz_status"
fi

# The browser build: built, then played in Debian's chromium run headless, and
# its runner under Node (tests/web). A failure here is reported at the end,
# after the other tests have run.
web_status=0
bash tools/web/test.sh || web_status=$?
phase "web"

# The Windows build: cross-compiled with mingw-w64 into its zip, then run
# under Wine, the game on a virtual display (tests/windows). A failure here is
# reported at the end too.
windows_status=0
bash tools/windows/test.sh || windows_status=$?
phase "windows"

# Last, so that the run ends with the test summary (CTest gives its own time).
# The tests' environment (no display, dummy sound driver, sanitizer options)
# comes with each test.
ctest_status=0
# A window test that fails is run once more (--repeat until-pass:2): on a
# loaded machine a grab now and then catches the screen mid-switch; a test
# failing twice fails the run, and CTest names every test it ran again.
ctest --test-dir build/sanitize --output-on-failure -j"$jobs" --repeat until-pass:2 ||
  ctest_status=$?
wait "$package_pid" || echo "test.sh: making the Debian package failed (build/make-deb.log)"
if [ "$web_status" -ne 0 ]; then
  echo "test.sh: the browser build's tests failed (see the web phase above)"
fi
if [ "$windows_status" -ne 0 ]; then
  echo "test.sh: the Windows build's tests failed (see the windows phase above)"
fi
[ "$web_status" -eq 0 ] && [ "$windows_status" -eq 0 ] && [ "$ctest_status" -eq 0 ]
