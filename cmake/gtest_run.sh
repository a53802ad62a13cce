#!/bin/sh
# gtest_run.sh COMMAND [ARGS...]: runs a test with its output in a file,
# shown when it ends, and ends with its exit status. Under an emulator
# (Wine) the test starts a server that outlives it; holding ctest's pipe,
# that server would keep ctest waiting seconds after each test, and end
# cold for the next one. Holding a file, it keeps running warm.
output=$(mktemp) || exit 1
"$@" >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit $status
