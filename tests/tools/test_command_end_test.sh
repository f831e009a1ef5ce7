#!/usr/bin/env bash
# The test command's whole-program runs end with it however it ends: its process group killed
# outright (as a job limit does), the command stopped by a signal, or a run past its time. Two
# stand-in test programs that never end, each with a child that ignores the polite end, run
# whole as the test command runs them, on their virtual displays; then nothing they started,
# their displays included, may be left a few seconds after. So does the build it makes at the
# lowest priority beside the others, when the command is stopped (a stand-in ninja that ends
# what it started when asked to, as ninja does).
# Usage: tests/tools/test_command_end_test.sh [root]
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/../.." && pwd)"}
work=$(mktemp -d)
mark="tw-end-test-$$-$RANDOM"
failures=0

# Every process still carrying this test's mark in its environment.
left() {
  local file pid
  for file in $(grep -lsxz "TW_END_MARK=$mark" /proc/[0-9]*/environ); do
    pid=${file#/proc/}
    echo "${pid%/environ}"
  done
}
# What this test leaves, it ends itself, whatever happened.
finish() {
  local pid
  for pid in $(left); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf -- "$work"
}
trap finish EXIT

mkdir -p "$work/build/tests/one" "$work/build/tests/two" "$work/started" "$work/tmp"
for name in one two; do
  cat >"$work/build/tests/$name/${name}_tests" <<'PROGRAM'
#!/usr/bin/env bash
(trap '' TERM; exec sleep 600) &
echo "$DISPLAY" >"$TW_END_STARTED/${0##*/}"
trap '' TERM
while :; do sleep 1; done
PROGRAM
  chmod +x "$work/build/tests/$name/${name}_tests"
done

# Fails case $1 when something the test started is still running 10 s on.
nothing_left() {
  local waited pids
  for ((waited = 0; waited < 100; waited++)); do
    pids=$(left)
    [[ -n $pids ]] || return 0
    sleep 0.1
  done
  echo "FAILED: $1: still running 10 s after:" >&2
  # shellcheck disable=SC2086
  ps -o pid=,pgid=,args= -p "$(tr '\n' ',' <<<"$pids" | sed 's/,*$//')" >&2
  failures=$((failures + 1))
  for pid in $pids; do kill -KILL "$pid" 2>/dev/null; done
}

# Runs the whole-program step on the stand-ins, in a process group of its own, then ends it as
# $1 says (kill: the group killed; term: the command stopped; limit: the runs past their time).
case_of() {
  local how=$1 limit=600 driver waited
  [[ $how != limit ]] || limit=10
  rm -f "$work/started"/*
  TW_END_MARK=$mark TW_END_STARTED="$work/started" TMPDIR="$work/tmp" setsid bash -c '
    source "$1/tools/test.sh"
    cd "$1"
    jobs=2
    run_limit=$3
    clean_up_on_exit
    run_whole_programs "$2"' _ "$root" "$work/build" "$limit" >"$work/$how.log" 2>&1 &
  driver=$!
  for ((waited = 0; waited < 600; waited++)); do
    [[ -f $work/started/one_tests && -f $work/started/two_tests ]] && break
    [[ $how != limit ]] || kill -0 "$driver" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -f $work/started/one_tests || ! -f $work/started/two_tests ]]; then
    echo "FAILED: $how: the stand-ins did not start:" >&2
    cat "$work/$how.log" >&2
    failures=$((failures + 1))
    return
  fi
  case $how in
    kill) kill -KILL -- "-$driver" ;;
    term) kill -TERM "$driver" ;;
  esac
  # Past their time, the runs end by themselves, and the step with them.
  wait "$driver" 2>/dev/null
  nothing_left "$how"
}

for how in kill term limit; do
  case_of "$how"
done

# The quiet build, the command stopped while it runs.
mkdir -p "$work/bin" "$work/build/quiet"
cat >"$work/bin/ninja" <<'NINJA'
#!/usr/bin/env bash
sleep 600 &
trap 'kill $!; exit 130' TERM INT HUP
echo started >"$TW_END_STARTED/ninja"
wait
NINJA
chmod +x "$work/bin/ninja"
rm -f "$work/started"/*
TW_END_MARK=$mark TW_END_STARTED="$work/started" PATH="$work/bin:$PATH" setsid bash -c '
  source "$1/tools/test.sh"
  cd "$1"
  jobs=2
  clean_up_on_exit
  start_quiet_build "$2" "$2/build.log"
  await_quiet_build' _ "$root" "$work/build/quiet" >"$work/build.log" 2>&1 &
driver=$!
for ((waited = 0; waited < 600; waited++)); do
  [[ -f $work/started/ninja ]] && break
  sleep 0.1
done
if [[ ! -f $work/started/ninja ]]; then
  echo "FAILED: build: the stand-in build did not start:" >&2
  cat "$work/build.log" >&2
  failures=$((failures + 1))
else
  kill -TERM "$driver"
  wait "$driver" 2>/dev/null
  nothing_left build
fi
if ((failures > 0)); then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "every run ended with the test command"
