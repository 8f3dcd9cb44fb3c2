#!/usr/bin/env bash
# Installs what playing needs (not the test tools), builds the game and starts
# it from the repository root.
#   bash tools/play.sh               build and play
#   bash tools/play.sh --build-only  build as above and stop (the test command
#                                    checks this way that the play command
#                                    builds from a fresh clone)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh play
cmake -S . -B build -DDUSKMARROW_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target duskmarrow
[ "${1:-}" = --build-only ] && exit 0
exec ./build/duskmarrow
