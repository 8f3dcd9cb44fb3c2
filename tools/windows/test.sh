#!/usr/bin/env bash
# The Windows build's tests: builds the zip (tools/windows/build.sh), then runs
# tests/windows/*.test.mjs under Node: the zip unpacked into a scratch folder
# and run under Wine with a prefix of its own there, the game on a virtual
# display (Xvfb), held against the native headless runner from build/sanitize
# (or build/).
#   bash tools/windows/test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/windows/setup.sh --test
zip="$(bash tools/windows/build.sh | tail -n1)"
# The native runner the tests hold the Windows programs against (the test
# command builds it before it starts this stage beside others in that tree).
if [ "${DUSKMARROW_TREE_READY:-}" != 1 ]; then
  [ -f build/sanitize/CMakeCache.txt ] || bash tools/configure-tests.sh
  cmake --build build/sanitize -j2 --target duskmarrow-headless
fi
DUSKMARROW_WINDOWS_ZIP="$zip" exec node --test --test-concurrency=1 tests/windows/*.test.mjs
