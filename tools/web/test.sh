#!/usr/bin/env bash
# The browser build's tests: builds the web version (tools/web/build.sh),
# fetches the test tooling from npm (puppeteer-core, pinned by
# tests/web/package-lock.json; no browser is downloaded: the tests drive
# Debian's chromium), and runs tests/web/*.test.mjs under Node. They use the
# desktop's runner and game from build/sanitize (or build/) as references.
#   bash tools/web/test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/web/build.sh
# The desktop's programs the tests hold the browser build against (the test
# command builds them before it starts this stage beside others in that tree).
if [ "${DUSKMARROW_TREE_READY:-}" != 1 ]; then
  [ -f build/sanitize/CMakeCache.txt ] || bash tools/configure-tests.sh
  cmake --build build/sanitize -j"$(nproc)" --target duskmarrow duskmarrow-headless route-script
fi
cd tests/web
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
fi
# Each file in turn; a file that fails fails the stage.
status=0
for file in ./*.test.mjs; do
  node --test --test-concurrency=1 "$file" || status=1
done
exit "$status"
