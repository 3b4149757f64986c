#!/usr/bin/env bash
# Installs what is missing, builds with address and undefined-behaviour sanitizers, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug
cmake --build --preset debug -j "$jobs"
# No display and no sound card are needed: drawing goes offscreen, audio is silent.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ctest --preset debug -j "$jobs" "$@"
