#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time.
#   fuzz/run.sh [seconds for the whole run, shared evenly by the targets
#                (each at least 5), default 120]
# Exits 0 when no target found a crash; a crashing input is left next to the
# build folder as <target>-crash-*.
set -eu
total="${1:-120}"
here="$(cd "$(dirname "$0")" && pwd)"
build="${BREW_FUZZ_BUILD:-$here/../build-fuzz}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

targets="fuzz_json_record fuzz_template fuzz_input_script fuzz_garden_world fuzz_render_assets fuzz_command_line
  fuzz_save_store fuzz_png fuzz_saved_records"
count=$(echo $targets | wc -w)
seconds=$((total / count))
if [ "$seconds" -lt 5 ]; then seconds=5; fi
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # A target with a dictionary of its words gets it.
  dict=""
  if [ -f "$here/$target.dict" ]; then dict="-dict=$here/$target.dict"; fi
  echo "== $target for ${seconds}s"
  # New inputs go to the first folder; the seeds made here stay as they are.
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 $dict \
    -print_final_stats=1 -artifact_prefix="$build/$target-" "$corpus" "$here/seeds/$target"
done
echo "fuzzing found no crash"
