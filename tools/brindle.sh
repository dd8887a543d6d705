#!/usr/bin/env bash
# One entry point for developers and CI.
#   tools/brindle.sh run    set up, build, and run Brindle
#   tools/brindle.sh run --fresh
#                           the same with a new demo account (see demo)
#   tools/brindle.sh test   set up, build, and run the whole test suite
#   tools/brindle.sh tsan   the same tests built with ThreadSanitizer (label threads)
#   tools/brindle.sh bench [SIZE] [options]
#                           build the benchmarks (release) and run them; SIZE
#                           (1k, 10k, 100k or a count; 10k unless given) is the
#                           items of the sync, the item store, the content list
#                           and the data change, the options go to every benchmark; each
#                           ratio printed says which way is faster
#   tools/brindle.sh killrun [N]
#                           the kill run of the core tests with N kills
#                           (default 120): edits of every command kind during
#                           sync rounds under SIGKILL
#   tools/brindle.sh converge [N [STEPS]]
#                           two devices against one stand-in: N seeds
#                           (default 20) of STEPS random edits and rounds
#                           (default 200), in up to 4 runs side by side;
#                           prints each seed's divergences, lost edits and
#                           edits applied twice, and the totals
#                           (BRINDLE_CONVERGE_FIRST: the first seed, default 1)
#   tools/brindle.sh monkey [N [MINUTES]]
#                           random use of the real program (debug build) on
#                           its own display: N seeds (default 5) of MINUTES
#                           minutes each (default 5), one after another;
#                           prints each failing seed's steps file and how to
#                           replay it (BRINDLE_MONKEY_FIRST: the first seed,
#                           default 1)
#   tools/brindle.sh demo PROGRAM BUILD_DIR [--fresh]
#                           the demo road of `run` on a program already built
#                           in BUILD_DIR (the tests drive the debug build so);
#                           --fresh: a new account, the old profile set aside
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmd="${1:-}"
jobs="${BRINDLE_JOBS:-$(nproc)}"  # BRINDLE_JOBS: fewer when builds share the machine
# Paths relative to the checkout, and the build folder left out of the hash
# of debug builds, so clones and worktrees share one compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

# True when the build folder is configured with every -D value given: the
# build itself then configures again only if a CMake file changed.
configured() {  # <build dir> <cmake args...>
  local dir="$1"; shift
  [ -f "$dir/build.ninja" ] && [ -f "$dir/CMakeCache.txt" ] || return 1
  local arg name value
  for arg in "$@"; do
    case "$arg" in
      -D*=*) ;;
      *) continue ;;
    esac
    name="${arg#-D}"; value="${name#*=}"; name="${name%%=*}"; name="${name%%:*}"
    awk -v n="$name" -v v="$value" '
      { i = index($0, "="); if (i == 0) next; key = substr($0, 1, i - 1); sub(/:.*/, "", key)
        if (key == n) { found = 1; ok = (substr($0, i + 1) == v) } }
      END { exit !(found && ok) }' "$dir/CMakeCache.txt" || return 1
  done
}

# Configures a build folder unless it is configured so already; CMake's
# own lines go to configure.log in it, its warnings and errors are shown.
configure() {  # <build dir> <cmake args...>
  local dir="$1"; shift
  configured "$dir" "$@" && return 0
  echo "configure: ${dir#"$root"/} (a first configure takes a minute or two)"
  mkdir -p "$dir"
  cmake -S "$root" -B "$dir" -G Ninja "$@" >"$dir/configure.log"
  grep -E '^-- (Configuring|Generating) done' "$dir/configure.log" || true
}

configure_and_build() {  # <build dir> <cmake args...>
  local dir="$1"; shift
  configure "$dir" "$@"
  echo "build: ${dir#"$root"/} with $jobs jobs"
  cmake --build "$dir" -j "$jobs"
}

run_tests() {  # <build dir> [ctest args...]
  local dir="$1"; shift
  local scratch status=0
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' RETURN
  mkdir -p "$scratch/home" "$scratch/tmp"
  # One slot a core, eight at least. A scenario takes two, so a big machine
  # runs scenarios on at most about half its cores, and a small one still runs
  # four: they spend much of their time waiting for the display.
  local slots="$jobs"
  [ "$slots" -ge 8 ] || slots=8
  HOME="$scratch/home" TMPDIR="$scratch/tmp" TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$dir" --output-on-failure -j "$slots" "$@" || status=$?
  # A long run's output is cut in the middle where it is shown; a failed
  # scenario's report comes again at the end.
  if [ "$status" -ne 0 ] && [ -f "$dir/Testing/Temporary/LastTest.log" ]; then
    echo "== the failed steps, from $dir/Testing/Temporary/LastTest.log"
    awk '/^[0-9]+\/[0-9]+ Testing: /{buf=""; keep=0} {buf=buf $0 "\n"}
         /^scenario .*: FAILED in/{keep=1} /end time:/{if (keep) printf "%s", buf; keep=0; buf=""}' \
      "$dir/Testing/Temporary/LastTest.log" | grep -a -v -E ': ok \([0-9.]+ s\)$| \.\.\.$' | head -n 400 || true
  fi
  return "$status"
}

# The "demo" profile of an account that is started over: renamed with a time
# suffix (nothing is deleted), so the next run authorises afresh.
set_aside_demo_profile() {
  local profile="${HOME}/.Brindle/demo" aside token
  [ -e "$profile" ] || return 0
  aside="$profile.set-aside-$(date -u +%Y%m%dT%H%M%SZ)"
  mv "$profile" "$aside"
  echo "brindle: the demo profile of the old account is set aside as $aside"
  # A desktop's Secret Service keeps the token under the profile folder's
  # path: it moves along, or the new profile would find the old token.
  if command -v secret-tool >/dev/null; then
    token="$(timeout 10 secret-tool lookup profile "$profile" 2>/dev/null || true)"
    if [ -n "$token" ]; then
      printf '%s' "$token" | timeout 10 secret-tool store --label="Brindle access token ($(basename "$aside"))" \
        xdg:schema org.velmora.brindle.AccessToken profile "$aside" &&
        timeout 10 secret-tool clear profile "$profile" || true
    fi
  fi
}

# The demo road: the stand-in service on loopback (demo account with its
# notebook list, auto-approving), then <program> in the profile "demo"
# (created on first use) against it. The stand-in keeps its account in
# BUILD_DIR/standin/state.json, so the next run syncs with the stored token
# and finds this run's edits; --fresh starts a new account there and sets
# the old account's profile aside. The stand-in stops when the program ends;
# the program's status is the road's.
demo() {  # <program> <build dir> [--fresh]
  local app="$1" dir="$2" fresh="${3:-}" consumer port profile status=0
  # BRINDLE_STANDIN_STATE: another state file (tests keep theirs apart).
  local state_opts=(--state "${BRINDLE_STANDIN_STATE:-$dir/standin/state.json}")
  if [ "$fresh" = --fresh ]; then
    state_opts+=(--fresh)
    set_aside_demo_profile
  fi
  # The OAuth consumer pair the program was built with.
  consumer="$(sed -n 's/^BRINDLE_OAUTH_CONSUMER_FILE:[A-Z]*=//p' "$dir/CMakeCache.txt")"
  [ -n "$consumer" ] || consumer="$dir/oauth-consumer.txt"
  standin_out="$(mktemp)"
  # The stand-in makes its CA and localhost certificate once (openssl) in the build folder.
  /usr/bin/python3 "$root/tools/standin/standin.py" --demo --system-data --consumer "$consumer" \
    --tls-dir "$dir/standin" "${state_opts[@]}" >"$standin_out" &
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
    configure "$release" -DCMAKE_BUILD_TYPE=Release -DBRINDLE_TESTS=OFF
    echo "build: build/release with $jobs jobs"
    cmake --build "$release" -j "$jobs" --target brindle
    app="$release/stage/bin/brindle"
    if [ $# -eq 2 ] && [ "$2" = --fresh ]; then
      demo "$app" "$release" --fresh
    fi
    [ $# -gt 1 ] && exec "$app" "${@:2}"
    demo "$app" "$release"
    ;;
  test)
    bash "$root/tools/setup.sh"
    configure_and_build "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=address
    # Without the precompiled headers a unit that leans on them for an include
    # of its own fails: the core and the largest GUI component are built so,
    # unoptimised and without debug information, each library without the
    # libraries it links (about a minute of 8 cores without a compiler cache).
    # It builds at the lowest priority beside the tests, which mostly wait on
    # the display, and its result counts with theirs.
    configure "$root/build/nopch" -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_PCH=OFF -DBRINDLE_TESTS=OFF \
      -DCMAKE_OPTIMIZE_DEPENDENCIES=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" "-DCMAKE_C_FLAGS_DEBUG=-O0 -g0"
    echo "build: build/nopch (brindle_core, dialogs) with $jobs jobs, beside the tests"
    nice -n 19 cmake --build "$root/build/nopch" -j "$jobs" --target brindle_core dialogs \
      >"$root/build/nopch/build.log" 2>&1 &
    nopch=$!
    status=0
    run_tests "$root/build/debug" "${@:2}" || status=$?
    if ! wait "$nopch"; then
      echo "== the build without precompiled headers failed (build/nopch/build.log):"
      grep -E -A5 'error|FAILED' "$root/build/nopch/build.log" | head -n 80 || true
      [ "$status" -ne 0 ] || status=1
    fi
    exit "$status"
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
    size=""
    if [[ "${2:-}" =~ ^[0-9]+[kK]?$ ]]; then
      size="$2"
      set -- "$1" "${@:3}"
    fi
    # The GUI benchmarks draw on a display of their own; the size goes only
    # to those that take one.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
      root="$0" size="$1"; shift
      for b in "$root"/build/bench/bench/bin/*; do
        [ -x "$b" ] || continue
        case "${b##*/}" in
          sync_bench|home_bench|contentlist_bench|localdb_bench) [ -n "$size" ] && { "$b" "$size" "$@"; continue; } ;;
        esac
        "$b" "$@"
      done' "$root" "$size" "${@:2}"
    ;;
  killrun)
    bash "$root/tools/setup.sh"
    configure_and_build "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=address
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/home" "$scratch/tmp"
    HOME="$scratch/home" TMPDIR="$scratch/tmp" TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 \
      BRINDLE_KILLRUN_KILLS="${2:-120}" \
      "$root/build/debug/tests/bin/service_tests" --gtest_filter='NetKillRun.*'
    ;;
  monkey)
    bash "$root/tools/setup.sh"
    configure "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=address
    echo "build: build/debug (brindle) with $jobs jobs"
    cmake --build "$root/build/debug" -j "$jobs" --target brindle
    seeds="${2:-5}" minutes="${3:-5}" first="${BRINDLE_MONKEY_FIRST:-1}"
    case "$seeds$minutes$first" in
      *[!0-9]*) echo "usage: tools/brindle.sh monkey [N [MINUTES]] (whole numbers)" >&2; exit 2 ;;
    esac
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/home" "$scratch/tmp"
    # The scenario's folder (steps, screenshots, logs) is build/debug/acceptance/monkey.
    HOME="$scratch/home" TMPDIR="$scratch/tmp" TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 \
      BRINDLE_MONKEY_SEEDS="$(seq -s ' ' "$first" $(( first + seeds - 1 )))" BRINDLE_MONKEY_MINUTES="$minutes" \
      /usr/bin/python3 "$root/tests/acceptance/monkey.py" --program "$root/build/debug/stage/bin/brindle" \
        --build-dir "$root/build/debug"
    ;;
  converge)
    bash "$root/tools/setup.sh"
    configure "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=address
    echo "build: build/debug (converge_tests) with $jobs jobs"
    cmake --build "$root/build/debug" -j "$jobs" --target converge_tests
    seeds="${2:-20}" steps="${3:-200}" first="${BRINDLE_CONVERGE_FIRST:-1}"
    case "$seeds$steps$first" in
      *[!0-9]*) echo "usage: tools/brindle.sh converge [N [STEPS]] (whole numbers)" >&2; exit 2 ;;
    esac
    # Each run takes two devices and a stand-in: a few runs side by side.
    runs=$(( jobs < 4 ? jobs : 4 )); [ "$runs" -ge 1 ] || runs=1
    [ "$runs" -le "$seeds" ] || runs=$(( seeds > 0 ? seeds : 1 ))
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    pids=() status=0 from="$first"
    for r in $(seq 0 $(( runs - 1 ))); do
      count=$(( seeds / runs + (r < seeds % runs ? 1 : 0) ))
      mkdir -p "$scratch/$r/home" "$scratch/$r/tmp"
      HOME="$scratch/$r/home" TMPDIR="$scratch/$r/tmp" TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        BRINDLE_CONVERGE_SEEDS="$count" BRINDLE_CONVERGE_STEPS="$steps" BRINDLE_CONVERGE_FIRST="$from" \
        "$root/build/debug/tests/bin/converge_tests" --gtest_filter='NetConvergeRun.*' >"$scratch/$r.log" 2>&1 &
      pids+=($!)
      from=$(( from + count ))
    done
    for p in "${pids[@]}"; do wait "$p" || status=1; done
    for r in $(seq 0 $(( runs - 1 ))); do
      grep -E '^(converge: seed|  seed|  replay)' "$scratch/$r.log" || true
      grep -q -E '^converge: [0-9]+ seeds' "$scratch/$r.log" || { echo "converge: run $r ended early:"; tail -n 30 "$scratch/$r.log"; }
    done
    # The totals of the runs' closing lines.
    cat "$scratch"/*.log | awk -v steps="$steps" '
      /^converge: [0-9]+ seeds from/ {
        n += $2
        for (i = 1; i < NF; i++) {
          if ($i !~ /^[0-9]+$/) continue
          w = $(i + 1); gsub(/[,;]/, "", w)
          if (w == "divergences") d += $i; else if (w == "lost") l += $i
          else if (w == "applied") t += $i; else if (w == "recorded") u += $i
          else if (w == "refused") f += $i; else if (w == "never") q += $i
        }
        if (match($0, /seeds failed: [0-9 ]+/)) failed = failed " " substr($0, RSTART + 14, RLENGTH - 14)
        if (match($0, /lost by kind:.*/)) {
          split(substr($0, RSTART + 14), kinds, ", ")
          for (k in kinds) { split(kinds[k], kv, "="); if (kv[1] != "") byKind[kv[1]] += kv[2] }
        }
      }
      END {
        gsub(/  +/, " ", failed)
        printf "converge: %d seeds x %d steps: %d divergences, %d lost, %d applied twice, %d recorded nothing, %d refused, %d never quiet\n", n, steps, d, l, t, u, f, q
        if (failed ~ /[0-9]/) printf "converge: failed seeds:%s\n", failed
        s = ""; for (k in byKind) s = s (s == "" ? "" : ", ") k "=" byKind[k]
        if (s != "") printf "converge: lost by kind: %s\n", s
      }'
    exit "$status"
    ;;
  demo)
    if [ $# -eq 4 ] && [ "$4" = --fresh ]; then
      demo "$2" "$3" --fresh
    fi
    [ $# -eq 3 ] || { echo "usage: tools/brindle.sh demo PROGRAM BUILD_DIR [--fresh]" >&2; exit 2; }
    demo "$2" "$3"
    ;;
  *)
    echo "usage: tools/brindle.sh run|test|tsan|bench|killrun|converge|demo [args...]" >&2
    exit 2
    ;;
esac
