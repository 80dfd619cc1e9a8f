#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" packages-run.txt
cmake -S "$top" -B "$top/build/run" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DRUOTA_TESTS=OFF -DRUOTA_BENCH=OFF >/dev/null
cmake --build "$top/build/run"
exec "$top/build/run/app/ruota" "$@"
