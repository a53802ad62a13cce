#!/bin/bash
# The emulated LIRC device (testing/lirc_emulator/) answers what the real
# driver answered in the guest (driver_answers.py, run by the kernel suite
# into WORK_DIR/results/driver_answers.txt), request by request.
#   emulator_agrees.sh EMULATOR_LIBRARY WORK_DIR
set -euo pipefail
library=$1 work=$2
kernel=$work/results/driver_answers.txt
[ -f "$kernel" ] ||
  { echo "no answers of the kernel's driver in $kernel"; exit 1; }
device=$(mktemp -d "${TMPDIR:-/tmp}/zapline-emulator-agrees-XXXXXX")
trap 'rm -rf "$device"' EXIT
# Defaults of emulated_device.h, at the path the driver had.
printf 'path /dev/lirc0\n' >"$device/config"
: >"$device/device"
LD_PRELOAD=$library ZAPLINE_LIRC_EMULATOR_DIR=$device \
  python3 "$(dirname "$0")/driver_answers.py" /dev/lirc0 >"$device/answers.txt"
# Sending scancodes (the kernel encodes) is not emulated: our transmitter
# never asks for it, and ir-ctl falls back to its own encoder.
if diff -u --label rc-loopback --label emulator \
    <(grep -v '^send mode scancode:' "$kernel") \
    <(grep -v '^send mode scancode:' "$device/answers.txt"); then
  echo "the emulator answers as rc-loopback does:"
  cat "$kernel"
else
  exit 1
fi
