#!/usr/bin/env bash
# Serves the browser build (made by tools/web/build.sh) on this machine:
#   bash tools/web/serve.sh PORT         then open http://localhost:PORT/
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -ne 1 ]; then
  echo "usage: bash tools/web/serve.sh PORT" >&2
  exit 2
fi
exec /usr/bin/python3 tools/web/serve.py "$1" build/web/site
