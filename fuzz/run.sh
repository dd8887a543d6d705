#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) in build/fuzz,
# beside the GCC trees, and runs them; not part of CI.
#   fuzz/run.sh [target...]        targets: the fuzz_<target>.cpp files here (default all)
# Environment:
#   FUZZ_RUNS      inputs per target (default 1000000)
#   FUZZ_SECONDS   time bound per target (default 1800)
#   FUZZ_JOBS      targets run at once (default 2)
# Each target's corpus grows in build/fuzz/corpus/<target> (seeded from
# fuzz/seeds/<target>); faults land in build/fuzz/artifacts/<target>/ and the
# full output in build/fuzz/logs/<target>.log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build/fuzz"
runs="${FUZZ_RUNS:-1000000}"
seconds="${FUZZ_SECONDS:-1800}"
jobs="${FUZZ_JOBS:-2}"
export CCACHE_BASEDIR="$root"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz_*.cpp; do
    t="$(basename "$f" .cpp)"
    targets+=("${t#fuzz_}")
  done
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DBRINDLE_TESTS=OFF -DBRINDLE_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(( jobs * 2 ))" --target "${targets[@]/#/fuzz_}"

run_one() {  # <target>
  local t="$1"
  local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t" log="$build/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  local flags=() seeds=()
  [ -f "$here/dict/$t.dict" ] && flags+=("-dict=$here/dict/$t.dict")
  [ -d "$here/seeds/$t" ] && seeds+=("$here/seeds/$t")
  local rc=0
  local display=()
  # The note HTML target starts the GUI: without a display it gets one.
  [ "$t" = notehtml ] && [ -z "${DISPLAY:-}" ] && display=(xvfb-run -a -s "-screen 0 640x480x24")
  "${display[@]}" "$build/fuzz/bin/fuzz_$t" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${flags[@]}" "$corpus" "${seeds[@]}" \
    >"$log" 2>&1 || rc=$?
  local done_runs
  done_runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$rc" -eq 0 ]; then
    echo "fuzz_$t: ${done_runs:-?} runs, nothing found"
  else
    echo "fuzz_$t: stopped with status $rc after ${done_runs:-?} runs; see $log and $artifacts/"
  fi
  return "$rc"
}

status=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$(( running - 1 ))
  fi
  run_one "$t" &
  running=$(( running + 1 ))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$(( running - 1 ))
done
exit "$status"
