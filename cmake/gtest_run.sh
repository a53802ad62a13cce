#!/bin/sh
# gtest_run.sh COMMAND [ARGS...]: runs a GoogleTest program through an
# emulator (Wine) for ctest, with three differences from running it plainly:
# - Its output goes into a file, shown when it ends. The emulator starts a
#   server that outlives the program; holding ctest's pipe, that server
#   would keep ctest waiting seconds after each test, and end cold for the
#   next one. Holding a file, it keeps running warm.
# - It passes only if the program reached GoogleTest's closing line: Wine
#   may end a crashed program with status 0.
# - A program that failed without a byte of output never started (its
#   standard output is unbuffered from before main): on a busy machine Wine
#   now and then ends a program at its start. That is run once more, and
#   said so; a program that started and failed is never run again.
output=$(mktemp) || exit 1
run() {
  "$@" >"$output" 2>&1
  status=$?
}
run "$@"
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
  echo "gtest_run.sh: the emulator ended with status $status before the" \
       "program printed anything; running it once more" >&2
  run "$@"
fi
cat "$output"
if [ "$status" -eq 0 ] && ! grep -q '^\[==========\] .* ran\.' "$output"; then
  echo "gtest_run.sh: the program ended with status 0 before GoogleTest" \
       "finished (a crash?)" >&2
  status=1
fi
rm -f "$output"
exit $status
