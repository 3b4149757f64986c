#!/usr/bin/env bash
# Runs one parser's fuzz target for SECONDS with a seed corpus made from the shipped files.
#   tools/fuzz.sh TARGET SECONDS      (targets: tools/fuzz.sh --list)
# Builds build/fuzz with clang and libFuzzer first. Prints one line: target, execs, crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A seeds=(
  [csv_table]="resources/data/*.csv"
  [int_array]=""
  [localization]="resources/Localization/*.txt"
  [designer_list]="resources/designer/*.json"
  [sound_recipe]="resources/audio/*.json"
  [save_import]="tools/fuzz/seeds/save/*.json"
  [animation_clip]="resources/animation/*.json"
  [scene_layout]="resources/scenes/*.json"
  [backend_reply]="tools/fuzz/seeds/backend/*.json"
  [bundle_list]="resources/bundle_list tools/fuzz/seeds/bundle/*.json"
  [services_config]="resources/Configs/*.json"
  [param_reply]="tools/fuzz/seeds/params/*.json"
  [form_decoder]="tools/fuzz/seeds/form/*.txt"
  [xml]="tools/fuzz/seeds/xml/*.xml"
)

if [ "${1:-}" = "--list" ] || [ $# -lt 2 ]; then
  echo "usage: tools/fuzz.sh TARGET SECONDS" >&2
  echo "targets: ${!seeds[*]}" >&2
  [ "${1:-}" = "--list" ] && exit 0 || exit 2
fi
target=$1 seconds=$2
if [ -z "${seeds[$target]+set}" ]; then
  echo "fuzz.sh: no target '$target' (targets: ${!seeds[*]})" >&2
  exit 2
fi

# FUZZ_NO_BUILD=1 skips the build, for several targets run at once from one build.
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed (apt-get install clang)" >&2; exit 1; }
  CXX=clang++ CC=clang cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELVORA_FUZZ=ON \
    -DPELVORA_WINDOW=OFF -DPELVORA_BUILD_TESTS=OFF -DPELVORA_BUILD_BENCH=OFF >/dev/null
  cmake --build build/fuzz --target "fuzz_$target" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
fi

work=build/fuzz/runs/$target
mkdir -p "$work/corpus" "$work/crashes"
# shellcheck disable=SC2086
for f in ${seeds[$target]}; do [ -f "$f" ] && cp "$f" "$work/corpus/"; done
[ -n "$(ls -A "$work/corpus")" ] || printf 'AQEAAAACAAAA' > "$work/corpus/seed"

log=$work/last.log
set +e
"build/fuzz/tools/fuzz/fuzz_$target" "$work/corpus" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" -close_fd_mask=3 >"$log" 2>&1
rc=$?
set -e
execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
crashes=$(find "$work/crashes" -type f | wc -l)
echo "fuzz $target: ${seconds}s, ${execs:-0} execs, $crashes crashes (exit $rc; log $log)"
[ "$rc" -eq 0 ] && [ "$crashes" -eq 0 ]
