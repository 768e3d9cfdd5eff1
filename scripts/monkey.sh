#!/usr/bin/env bash
# The monkey road: the game under the sanitizers played by seeded random input
# (scripts/monkey.py) through the real pointer path, round after round, each
# round a fresh data folder and a seed of its own, until the time is up.
# Rounds alternate between a headless run that draws every frame and a window
# run under a virtual display (xvfb-run; skipped, with a line, when it is not
# installed).
#   scripts/monkey.sh [seconds, default 600] [first seed, default the time of day]
# BREW_MONKEY_EXE names the executable (default build-asan/app/brewlings).
# Exits 0 when no round crashed. A crash prints its seed and the command that
# replays it; the headless rounds replay exactly (fixed clock, 1/60 s a frame),
# a window round replays its input at the display's pace.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
total="${1:-600}"
seed="${2:-$(date +%s)}"
exe="${BREW_MONKEY_EXE:-$here/build-asan/app/brewlings}"
frames=3600
out="$(mktemp -d "${TMPDIR:-/tmp}/brew-monkey.XXXXXX")"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/.ci/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export BREW_RESOURCES="${BREW_RESOURCES:-$here/Resources}"
[ -x "$exe" ] || { echo "monkey: no executable at $exe (build it with -DBREW_SANITIZE=ON)"; exit 2; }
window=1
if ! command -v xvfb-run >/dev/null; then
  window=0
  echo "monkey: xvfb-run is not installed; headless rounds only"
fi
echo "monkey: ${total}s from seed $seed, $frames frames a round, in $out"
end=$(( $(date +%s) + total ))
round=0
while :; do
  left=$(( end - $(date +%s) ))
  [ "$left" -gt 5 ] || break
  mode=headless
  if [ "$window" = 1 ] && [ $((round % 2)) = 1 ]; then mode=window; fi
  road="$out/monkey-$seed.txt"
  python3 "$here/scripts/monkey.py" "$seed" "$frames" > "$road"
  data="$out/data-$seed"
  rm -rf "$data"
  # Two rounds in three start as a player past the first level (the garden open).
  start=fresh
  if [ $((round % 3)) != 2 ]; then start=garden; python3 "$here/scripts/monkey.py" --store "$data"; fi
  args=(--seed "$seed" --clock "2026-12-18 12:00:00" --frames "$frames" --input "$road" --data-dir "$data")
  echo "== seed $seed ($mode, $start)"
  if [ "$mode" = headless ]; then
    timeout "$left" "$exe" --headless "${args[@]}" > "$out/log-$seed.txt" 2>&1
  else
    timeout "$left" xvfb-run -a -s "-screen 0 1024x1024x24" "$exe" "${args[@]}" > "$out/log-$seed.txt" 2>&1
  fi
  status=$?
  if [ "$status" = 124 ]; then break; fi
  if [ "$status" != 0 ]; then
    tail -n 60 "$out/log-$seed.txt"
    echo "monkey: seed $seed crashed ($mode, exit status $status); its road is $road, its log $out/log-$seed.txt"
    echo "replay: python3 scripts/monkey.py $seed $frames > road.txt &&$([ "$start" = garden ] && echo ' python3 scripts/monkey.py --store data &&')" \
      "$exe$([ "$mode" = headless ] && echo ' --headless') ${args[*]:0:6} --input road.txt --data-dir data"
    exit 1
  fi
  rm -rf "$data" "$out/log-$seed.txt" "$road"
  seed=$((seed + 1))
  round=$((round + 1))
done
echo "monkey: $round rounds, no crash"
rm -rf "$out"
