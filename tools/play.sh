#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DDUSKMARROW_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target duskmarrow
exec ./build/duskmarrow
