#!/bin/sh
# What gtest_run.sh makes of a program's ends: it runs again only one that
# failed before printing anything, and passes only GoogleTest's full run.
set -u
runner="$(dirname "$0")/gtest_run.sh"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED_STATUS EXPECTED_RUNS SCRIPT: SCRIPT is the program;
# it may read and bump $work/runs, the number of runs so far.
check() {
  name=$1 want_status=$2 want_runs=$3
  printf '%s\n' "$4" >"$work/program"
  echo 0 >"$work/runs"
  sh "$runner" sh "$work/program" "$work" >"$work/out" 2>&1
  got_status=$? got_runs=$(cat "$work/runs")
  if [ "$got_status" -ne "$want_status" ] || [ "$got_runs" -ne "$want_runs" ]; then
    echo "FAIL $name: status $got_status after $got_runs runs," \
         "wanted $want_status after $want_runs; output:"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}

bump='runs=$(($(cat "$1/runs") + 1)); echo $runs >"$1/runs"'
passed='echo "[==========] 1 test from 1 test suite ran. (0 ms total)"'

check "a program that passes" 0 1 "$bump; $passed"
check "a start that failed silently, then passed" 0 2 \
  "$bump; [ \$runs -ge 2 ] || exit 3; $passed"
check "a start that fails silently every time" 3 2 "$bump; exit 3"
check "a program that printed, then failed" 1 1 "$bump; echo started; exit 1"
check "status 0 before GoogleTest finished" 1 1 "$bump; echo started"

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
