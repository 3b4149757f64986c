#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs" --target pelvora
exec ./build/release/app/pelvora "$@"
