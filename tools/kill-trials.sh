#!/usr/bin/env bash
# Kill trials: plays, exports and imports with the release build, SIGKILLs at random moments and
# checks the reopened store (integrity, no committed write lost, no money created, imports all or
# nothing). Prints one line of figures.
#   tools/kill-trials.sh N [SEED] [--realtime]   (--realtime: plays at the clock's pace, one commit per change)
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-100}
seed=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
cmake --preset release >/dev/null
cmake --build --preset release --target pelvora pelvora-kill-trials -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
exec build/release/tools/kill-trials/pelvora-kill-trials --game build/release/app/pelvora \
  --work build/release/kill-trials --trials "$trials" --seed "$seed" "$@"
