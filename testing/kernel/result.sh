#!/bin/bash
# One group's results of the kernel suite (run_suite.sh) as a test: shows
# them, fails on a failed case or when the group did not finish.
#   result.sh WORK_DIR GROUP
set -uo pipefail
file=$1/results/$2.txt
[ -f "$file" ] ||
  { echo "no results for $2 (did the guest run? $1/console.log)"; exit 1; }
cat "$file"
grep -q '^FAIL' "$file" && exit 1
[ "$(tail -n 1 "$file")" = done ] ||
  { echo "the group did not finish"; exit 1; }
exit 0
