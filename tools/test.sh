#!/usr/bin/env bash
# Builds everything and runs every test: once in an optimised build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. JOBS=N limits the builds and the test runs
# to N jobs at once (all processors by default).
# Sourced (by its own tests), it defines its steps and runs none.
set -euo pipefail

# Every run this script starts stays in its process group, and each one's display and programs
# die with their parent: they all go with the script however it ends, its end, a failure, an
# interrupt, a signal or a kill of its process group (as a job limit does). The folders it makes
# go with it on every way out but that kill.
scratch=()
cleanup() {
  local folder run running
  running=$(jobs -p)
  [[ -z $running ]] || kill $running 2>/dev/null || true
  for folder in "${scratch[@]}"; do
    # A stopped timeout stops its run, which stops its display and programs.
    for run in "$folder"/*.run; do
      [[ -f $run ]] && kill -TERM "$(<"$run")" 2>/dev/null || true
    done
    rm -rf -- "$folder"
  done
}
# Ends what cleanup ends on every way out.
clean_up_on_exit() {
  trap cleanup EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Makes a fresh folder in the temporary folder, removed at the end, and names it in the variable
# named $1.
scratch_folder() {
  local made
  made=$(mktemp -d)
  scratch+=("$made")
  printf -v "$1" '%s' "$made"
}

# What the player does where there is no display at all cannot be seen under the virtual one:
# that test runs here, with the display taken away, and must run, not skip.
run_without_display() {
  local dir=$1 out
  local filter='StartDialog.WithoutADisplayItCountsAsCancelled'
  if ! out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$dir/tests/shell/shell_tests" --gtest_filter="$filter" 2>&1) ||
    ! grep -q '^\[  PASSED  \] 1 test\.' <<<"$out" || grep -q '^\[  SKIPPED \]' <<<"$out"; then
    printf '%s\n' "$out"
    echo "test.sh: $filter did not pass without a display ($dir)" >&2
    return 1
  fi
  echo "$filter: passed without a display ($dir)"
}

# Configures one build of the suite in $1 (more arguments: cmake's).
configure_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
}

# Builds the configured build in $1.
build_suite() {
  cmake --build "$1" -j "$jobs"
}

# Starts building the configured build in $1 at the lowest priority, its output kept in the file
# $2: it takes only the processors that what runs at the same time leaves idle. Its end is
# awaited with await_quiet_build. A stop of the script stops it (ninja ends what it started).
quiet_build=
quiet_build_log=
quiet_build_start=0
start_quiet_build() {
  quiet_build_log=$2
  quiet_build_start=$SECONDS
  nice -n 19 ninja -C "$1" -j "$jobs" >"$quiet_build_log" 2>&1 &
  quiet_build=$!
}
# Waits for the build start_quiet_build started; its output when it failed.
await_quiet_build() {
  local rc=0 waited=$SECONDS
  wait "$quiet_build" || rc=$?
  if ((rc != 0)); then
    cat -- "$quiet_build_log"
    echo "test.sh: the sanitizer build failed" >&2
    return "$rc"
  fi
  local took=$((SECONDS - quiet_build_start)) after=$((SECONDS - waited))
  printf 'test.sh: the sanitizer build took %dm%02ds, %dm%02ds of it after the optimised build'"'"'s tests\n' \
    $((took / 60)) $((took % 60)) $((after / 60)) $((after % 60))
}

# Runs tests of one build with ctest (more arguments: ctest's, to choose them). Window and
# dialog tests need a display: the run has a virtual one of its own.
run_tests() {
  local dir=$1
  shift
  tools/on_virtual_display.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
}

# Every test of the test programs runs once in each build. In the optimised build ctest runs
# each in a process of its own (run_tests_under_a_named_folder): a test that passes only after
# another shows there. In the sanitizer build each test program runs whole, as a developer runs
# it by hand: a test that leaves something behind for the next one shows there, and memory a
# test freed and another still reaches is found once it is used again. Each runs on a virtual
# display of its own, its tests shuffled in one fixed order, the same in every run (other orders
# by hand: --gtest_shuffle --gtest_random_seed=N). The tests that are not in a program (ctest's
# others, -LE program) run with ctest in both builds, but for the check of the sources alone
# (label sources), which answers the same in both and runs in the optimised build.
# The longest runs start first (platform_tests, shell_tests and play_tests, with their dialogs
# and stages, then tools_tests, with its field-extreme tests; every other program takes less),
# so that the step lasts about as long as its longest run, not that run after the others.
run_limit=2700  # seconds a whole run may take
slowest_first=(platform shell play tools)
whole_programs() {
  local dir=$1 folder program
  for folder in "${slowest_first[@]}"; do
    [[ ! -x $dir/tests/$folder/${folder}_tests ]] || echo "$dir/tests/$folder/${folder}_tests"
  done
  for program in "$dir"/tests/*/*_tests; do
    folder=${program%/*}
    [[ -x $program && " ${slowest_first[*]} " != *" ${folder##*/} "* ]] || continue
    echo "$program"
  done
}
run_whole_programs() {
  local dir=$1 logs program name rc=0 running=0
  local -a programs
  mapfile -t programs < <(whole_programs "$dir")
  scratch_folder logs
  for program in "${programs[@]}"; do
    if ((running >= jobs)); then
      wait -n || true
      running=$((running - 1))
    fi
    name=${program##*/}
    (
      cd "${program%/*}"
      status=0
      # The run stays in this script's process group (--foreground); past its time, timeout
      # stops the display script, which stops the program and all it started.
      timeout --foreground --kill-after=30 "$run_limit" "$OLDPWD/tools/on_virtual_display.sh" \
        "./$name" --gtest_shuffle --gtest_random_seed=1 >"$logs/$name.log" 2>&1 &
      echo "$!" >"$logs/$name.run"
      wait "$!" || status=$?
      rm -f -- "$logs/$name.run"
      echo "$status" >"$logs/$name.status"
    ) &
    running=$((running + 1))
  done
  wait
  for program in "${programs[@]}"; do
    name=${program##*/}
    if [[ $(cat "$logs/$name.status" 2>/dev/null) != 0 ]]; then
      cat -- "$logs/$name.log"
      echo "test.sh: $name failed run whole with its tests shuffled ($dir)" >&2
      rc=1
    else
      echo "$name: passed run whole, its tests shuffled"
    fi
  done
  return "$rc"
}

# A game folder may be anywhere: the optimised build's tests, each in a process of its own (those
# not in a program too), run with their temporary folders under a folder whose name cp932
# cannot hold, reached through a link (the program finds its folder without it).
run_tests_under_a_named_folder() {
  local dir=$1 parent
  scratch_folder parent
  mkdir -p "$parent/real/Josée"
  ln -s real "$parent/link"
  TMPDIR="$parent/link/Josée" run_tests "$dir"
}

# Runs a step ($2...) and, when it passed, says how long it took, named $1. The step runs as a
# plain command, so that a failure inside it stops the script as anywhere else.
timed_step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local took=$((SECONDS - start))
  printf 'test.sh: %s took %dm%02ds\n' "$name" $((took / 60)) $((took % 60))
}

main() {
  cd "$(dirname "$0")/.."
  bash tools/setup.sh
  jobs=${JOBS:-$(nproc)}
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Here the display and every program a test needs are there: a test that misses one fails.
  export TW_TEST_COMMAND=1
  clean_up_on_exit
  # The optimised build is the player's own (g++), with line tables for its stack traces; the
  # sanitizer build is clang's, which builds it in about half the time g++ takes, so that the
  # suite builds and passes with both compilers. Both link with lld. The sanitizer build makes
  # only what its tests run: no benchmark, no tool but the sample maker. It is made beside the
  # optimised build and its tests, at the lowest priority: on the processors they leave idle
  # (a build's last links, tests waiting on their displays and window managers), while they
  # run as fast as alone.
  configure_suite build/release \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
  configure_suite build/clang-sanitize \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DTW_SANITIZE=ON -DTW_BUILD_BENCH=OFF \
    -DTW_BUILD_TOOLS=OFF
  local logs
  scratch_folder logs
  start_quiet_build build/clang-sanitize "$logs/sanitizer-build.log"
  timed_step "the optimised build" build_suite build/release
  timed_step "the optimised build's tests" run_tests_under_a_named_folder build/release
  run_without_display build/release
  await_quiet_build
  timed_step "the sanitizer build's other tests" run_tests build/clang-sanitize -LE '^(program|sources)$'
  timed_step "every program run whole" run_whole_programs build/clang-sanitize
  run_without_display build/clang-sanitize
}

[[ ${BASH_SOURCE[0]} != "$0" ]] || main "$@"
