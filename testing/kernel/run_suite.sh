#!/bin/bash
# The kernel suite in one boot: installs the build into WORK_DIR/prefix (as
# the .deb would lay it out), boots the kernel (boot.sh) and runs suite.py
# against /dev/lirc0 there; each group's results land in
# WORK_DIR/results/GROUP.txt, read by result.sh as a test of its own.
#   run_suite.sh CMAKE BUILD_DIR WORK_DIR [GROUP...]
set -euo pipefail
cmake=$1 build=$2 work=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/results"
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
status=0
# Bounded: a guest that hangs ends the run as a failure.
"$here/boot.sh" "$work" "${ZAPLINE_KERNEL_TIMEOUT:-1200}" \
  python3 "$here/suite.py" "$work/prefix" "$work" "$@" || status=$?
echo "guest console: $work/console.log"
grep -E '^[a-z_]+: [0-9.]+ s$' "$work/console.log" || true
exit "$status"
