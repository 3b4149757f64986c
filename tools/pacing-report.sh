#!/usr/bin/env bash
# Pacing measured from play: runs the headless autoplayer for many seeds in parallel, runs the
# design model on the same tables, and writes a report folder with milestones.md and PNG plots.
#
#   tools/pacing-report.sh [SEEDS] [HOURS] [OUT] [--resources DIR] [--jobs N] [--no-model]
#
# SEEDS defaults to 20, HOURS (game time per seed) to 8, OUT to build/pacing-report.
# --resources DIR tries changed tables without rebuilding (the game and the model both read
# DIR/data). The release game is built if no built game is found; PELVORA_EXE names one.
# The autoplayer's policy is in tools/pacing/README.md.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

positional=()
resources=""
jobs="${PELVORA_JOBS:-}"
model=1
while [ $# -gt 0 ]; do
  case "$1" in
    --resources) [ $# -ge 2 ] || { echo "pacing-report: --resources needs a folder" >&2; exit 2; }
                 resources="$2"; shift 2 ;;
    --jobs) [ $# -ge 2 ] || { echo "pacing-report: --jobs needs a number" >&2; exit 2; }
            jobs="$2"; shift 2 ;;
    --no-model) model=0; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "pacing-report: unknown option $1" >&2; exit 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
seeds="${positional[0]:-20}"
hours="${positional[1]:-8}"
out="${positional[2]:-$root/build/pacing-report}"
if ! [[ "$seeds" =~ ^[1-9][0-9]*$ ]]; then echo "pacing-report: SEEDS must be a whole number above 0, not '$seeds'" >&2; exit 2; fi
if ! [[ "$hours" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)$ ]] || ! awk "BEGIN{exit !($hours > 0)}"; then
  echo "pacing-report: HOURS must be a positive number, not '$hours'" >&2; exit 2
fi
if [ -n "$resources" ]; then
  given="$resources"
  resources="$(cd "$given" 2>/dev/null && pwd)" || { echo "pacing-report: no folder $given" >&2; exit 2; }
  [ -f "$resources/data/README.md" ] || { echo "pacing-report: $resources/data has no README.md with the targets" >&2; exit 2; }
fi
data="${resources:-$root/resources}/data"
if [ -z "$jobs" ]; then
  cores="$(nproc 2>/dev/null || echo 2)"
  jobs=$(( cores / 2 > 0 ? cores / 2 : 1 ))
  [ "$jobs" -gt 8 ] && jobs=8
fi

# The game: PELVORA_EXE, else a built release, else build one.
exe="${PELVORA_EXE:-}"
if [ -z "$exe" ]; then
  for candidate in "$root/build/release/app/pelvora" "$root/build/nowindow/app/pelvora" "$root/build/debug/app/pelvora"; do
    if [ -x "$candidate" ]; then exe="$candidate"; break; fi
  done
fi
if [ -z "$exe" ]; then
  echo "pacing-report: building the release game (cmake --preset release)" >&2
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j 3 --target pelvora >/dev/null)
  exe="$root/build/release/app/pelvora"
fi
[ -x "$exe" ] || { echo "pacing-report: no game at $exe" >&2; exit 1; }

# Plots need matplotlib: prefer the system's Python, where Debian's python3-matplotlib lives.
python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c "import matplotlib" 2>/dev/null; then python="$candidate"; break; fi
done
if [ -z "$python" ]; then
  python="$(command -v python3 || true)"
  [ -n "$python" ] || { echo "pacing-report: python3 is needed" >&2; exit 1; }
  echo "pacing-report: matplotlib not found (tools/install-deps.sh installs python3-matplotlib); the table only" >&2
fi

seconds="$(awk "BEGIN{printf \"%d\", $hours * 3600}")"
rm -rf "$out/runs"
mkdir -p "$out/runs"
echo "pacing-report: $seeds seeds x $hours h with $exe, $jobs at a time, into $out" >&2

modelpid=""
if [ "$model" = 1 ]; then
  "$python" "$root/tools/pacing.py" --hours "$hours" --data "$data" --milestones "$out/model-milestones.jsonl" \
    --series "$out/model-series.jsonl" > "$out/model.txt" 2>&1 &
  modelpid=$!
fi

start=$(date +%s.%N)
export exe seconds out resources
run_seed() {
  local seed="$1" dir="$out/runs/seed$1"
  mkdir -p "$dir"
  local extra=()
  [ -n "$resources" ] && extra=(--resources "$resources")
  if ! SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$exe" --headless --autoplay --seconds "$seconds" --seed "$seed" \
      --data-dir "$dir/data" --milestones "$dir/milestones.jsonl" --series "$dir/series.jsonl" --report \
      "${extra[@]}" > "$dir/report.json" 2> "$dir/log.txt"; then
    echo "pacing-report: seed $seed failed; see $dir/log.txt" >&2
    tail -3 "$dir/log.txt" >&2
    return 1
  fi
}
export -f run_seed
failed=0
seq 1 "$seeds" | xargs -P "$jobs" -I{} bash -c 'run_seed {}' || failed=1
wall=$(awk "BEGIN{printf \"%.1f\", $(date +%s.%N) - $start}")
echo "pacing-report: runs took $wall s of wall time" >&2

if [ -n "$modelpid" ]; then
  wait "$modelpid" || { echo "pacing-report: the model failed; see $out/model.txt" >&2; failed=1; }
fi

"$python" "$root/tools/pacing/report.py" --runs "$out/runs" --design "$data/README.md" --out "$out" --hours "$hours" --wall "$wall" \
  --model-milestones "$out/model-milestones.jsonl" --model-series "$out/model-series.jsonl" \
  --command "tools/pacing-report.sh $seeds $hours${resources:+ --resources $resources}"
exit "$failed"
