#!/usr/bin/env bash
# One entry point for developers and CI.
#   tools/brindle.sh run    set up, build, and run Brindle
#   tools/brindle.sh test   set up, build, and run the whole test suite
#   tools/brindle.sh tsan   the same tests built with ThreadSanitizer (label threads)
#   tools/brindle.sh bench  build the benchmarks (release) and run them
#   tools/brindle.sh killrun [N]
#                           the kill run of the core tests with N kills
#                           (default 120): edits during sync rounds under SIGKILL
#   tools/brindle.sh demo PROGRAM BUILD_DIR
#                           the demo road of `run` on a program already built
#                           in BUILD_DIR (the tests drive the debug build so)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmd="${1:-}"
jobs="${BRINDLE_JOBS:-$(nproc)}"  # BRINDLE_JOBS: fewer when builds share the machine
# Paths relative to the checkout, and the build folder left out of the hash
# of debug builds, so clones and worktrees share one compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

configure_and_build() {  # <build dir> <cmake args...>
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() {  # <build dir> [ctest args...]
  local dir="$1"; shift
  local scratch
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' RETURN
  mkdir -p "$scratch/home" "$scratch/tmp"
  HOME="$scratch/home" TMPDIR="$scratch/tmp" TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

# The demo road: the stand-in service on loopback (demo account with its
# notebook list, auto-approving), then <program> in the profile "demo"
# (created on first use) against it. The stand-in stops when the program
# ends; the program's status is the road's.
demo() {  # <program> <build dir>
  local app="$1" dir="$2" consumer port profile status=0
  # The OAuth consumer pair the program was built with.
  consumer="$(sed -n 's/^BRINDLE_OAUTH_CONSUMER_FILE:[A-Z]*=//p' "$dir/CMakeCache.txt")"
  [ -n "$consumer" ] || consumer="$dir/oauth-consumer.txt"
  standin_out="$(mktemp)"
  # The stand-in makes its CA and localhost certificate once (openssl) in the build folder.
  /usr/bin/python3 "$root/tools/standin/standin.py" --demo --system-data --consumer "$consumer" \
    --tls-dir "$dir/standin" >"$standin_out" &
  standin_pid=$!
  trap 'kill "$standin_pid" 2>/dev/null; wait "$standin_pid" 2>/dev/null; rm -f "$standin_out"' EXIT
  for _ in $(seq 300); do
    [ -s "$standin_out" ] && break
    kill -0 "$standin_pid" 2>/dev/null || break
    sleep 0.1
  done
  port="$(head -n 1 "$standin_out")"
  [ -n "$port" ] || { echo "brindle: the stand-in service did not start" >&2; exit 1; }
  echo "brindle: the stand-in service listens on https://localhost:$port"
  export BRINDLE_SERVICE="https://localhost:$port" BRINDLE_SERVICE_CA="$dir/standin/ca.pem"
  # Without a desktop browser the authorise page is fetched by a script.
  if [ -z "${BROWSER:-}" ] && ! command -v xdg-open >/dev/null; then
    export BROWSER="$root/tools/standin/open_page.py"
  fi
  profile="--profile=demo"
  [ -e "${HOME}/.Brindle/demo" ] || profile="--newprofile=demo"
  "$app" "$profile" || status=$?
  exit "$status"
}

case "$cmd" in
  run)
    # No arguments: the demo road, a Release build against the stand-in
    # service (demo account, auto-approving) in the profile "demo". With
    # arguments: the same build, run as given.
    bash "$root/tools/setup.sh"
    release="$root/build/release"
    cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLE_TESTS=OFF >/dev/null
    cmake --build "$release" -j "$jobs" --target brindle
    app="$release/stage/bin/brindle"
    [ $# -gt 1 ] && exec "$app" "${@:2}"
    demo "$app" "$release"
    ;;
  test)
    bash "$root/tools/setup.sh"
    configure_and_build "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=address
    run_tests "$root/build/debug" "${@:2}"
    ;;
  tsan)
    bash "$root/tools/setup.sh"
    configure_and_build "$root/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=thread
    TSAN_OPTIONS="suppressions=$root/tools/tsan.supp ${TSAN_OPTIONS:-}" \
      run_tests "$root/build/tsan" -L threads "${@:2}"
    ;;
  bench)
    bash "$root/tools/setup.sh"
    configure_and_build "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=ON
    # The GUI benchmarks draw on a display of their own.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c \
      'for b in "$0"/build/bench/bench/bin/*; do [ -x "$b" ] && "$b" "$@"; done' "$root" "${@:2}"
    ;;
  killrun)
    bash "$root/tools/setup.sh"
    configure_and_build "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=address
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/home" "$scratch/tmp"
    HOME="$scratch/home" TMPDIR="$scratch/tmp" TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 \
      BRINDLE_KILLRUN_KILLS="${2:-120}" \
      "$root/build/debug/tests/bin/core_tests" --gtest_filter='NetKillRun.*'
    ;;
  demo)
    [ $# -eq 3 ] || { echo "usage: tools/brindle.sh demo PROGRAM BUILD_DIR" >&2; exit 2; }
    demo "$2" "$3"
    ;;
  *)
    echo "usage: tools/brindle.sh run|test|tsan|bench|killrun|demo [args...]" >&2
    exit 2
    ;;
esac
