#!/usr/bin/env bash
# The first start's benchmark, run twice with a few files, ends well each time and leaves
# nothing in the temporary folder.
# Usage: tests/tools/bench_first_start_test.sh path/to/bench_first_start
set -uo pipefail
bench=$1
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
for run in 1 2; do
  if ! TMPDIR=$work "$bench" --files=6 >"$work.log" 2>&1; then
    cat -- "$work.log"
    echo "run $run failed" >&2
    failures=$((failures + 1))
  fi
  rm -f -- "$work.log"
  left=$(ls -A -- "$work")
  if [[ -n $left ]]; then
    echo "run $run left: $left" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0))
