#!/usr/bin/env bash
# The board's page in chromium (board.test.mjs), as a CTest test: fetches the
# test tooling from npm when missing (puppeteer-core, pinned by the lock file;
# Debian's chromium is driven, none is downloaded), and skips (status 77) when
# the web build it serves at /play/ is not built (bash tools/web/build.sh;
# the test command builds it before its tests run).
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f ../../../build/web/site/index.html ]; then
  echo "skipped: no web build in build/web/site (bash tools/web/build.sh)"
  # The test command builds it first and asks for the test not to be skipped.
  [ "${DUSKMARROW_REQUIRE_WEB:-}" = 1 ] && exit 1
  exit 77
fi
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null
fi
exec node --test --test-concurrency=1 board.test.mjs
