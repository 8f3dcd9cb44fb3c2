#!/usr/bin/env bash
# Installs what playing needs (not the test tools), builds the game and starts
# it from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh play
cmake -S . -B build -DDUSKMARROW_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target duskmarrow
exec ./build/duskmarrow
