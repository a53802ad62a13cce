#!/bin/bash
# memcheck-runs.sh VALGRIND PROGRAM BUILD_LIB NULL_LIB WORK
# Runs the program under memcheck in prefixes of its own (bin/zapline with
# zapline.ini beside it): BUILD_LIB has the build's library and LIRC
# components, NULL_LIB the component that sends nothing. Each run must end
# with its exit status and message, and without any memcheck error or
# definite or indirect leak.
set -euo pipefail
valgrind=$1 program=$2 build_lib=$3 null_lib=$4 work=$5
if ! command -v "$valgrind" >/dev/null 2>&1; then
  echo "memcheck: valgrind ($valgrind) is not installed, so no run was" \
       "checked: install it (Debian: apt-get install valgrind, as" \
       "tools/setup-debian does) and run this test again" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
failures=0

# prefix NAME LIB: WORK/NAME/bin/zapline with lib -> LIB.
prefix() {
  mkdir -p "$work/$1/bin"
  cp "$program" "$work/$1/bin/zapline"
  ln -s "$2" "$work/$1/lib"
}
prefix lirc "$build_lib"
prefix null "$null_lib"
mkdir -p "$work/none/bin" "$work/none/lib"
cp "$program" "$work/none/bin/zapline"
cp -P "$build_lib"/libzaplinecom.so* "$work/none/lib/"

cat >"$work/signals.txt" <<'DB'
[SkyBox]
0 = +9000 -4500 +560 -40000
1 = 0000 006D 0002 0000 0156 00AB 0015 05E8
DB

# run NAME PREFIX SETTINGS STATUS MESSAGE [ARGUMENT...]
run() {
  local name=$1 where=$2 settings=$3 status=$4 message=$5
  shift 5
  if [ "$settings" = "-" ]; then
    rm -f "$work/$where/bin/zapline.ini"
  else
    printf '%b' "$settings" >"$work/$where/bin/zapline.ini"
  fi
  local log="$work/$name.log" errors="$work/$name.stderr" got=0
  "$valgrind" -q --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect \
    --show-leak-kinds=definite,indirect --log-file="$log" \
    "$work/$where/bin/zapline" "$@" 2>"$errors" </dev/null || got=$?
  local shown
  shown=$(cat "$errors")
  if [ "$got" != "$status" ] || [ "$shown" != "$message" ] || [ -s "$log" ]; then
    echo "FAILED $name: exit status $got (wanted $status)"
    echo "  message: $shown"
    echo "  wanted:  $message"
    [ ! -s "$log" ] || sed 's/^/  /' "$log"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

list=$(python3 -c "print(','.join(['1','DELAY'] + [f'b{i*37%1000}' for i in range(300)]))")
entries=$(python3 -c "print(''.join(f'b{i}=0000 006D 0002 0000 0156 00AB 0015 05E8\\\\n' for i in range(1000)))")
capture=$work/capture.txt
rr3="[General]\nRedRat3Name=$capture\nSignalDatabase=$work/signals.txt\nDeviceName=SkyBox\n"

run usage lirc - 1 "zapline: Usage: Zapline ButtonsToSend"
run redrat2-300-buttons null "[General]\nPort=1\n[Buttons]\n1=+100 -100\n$entries" 0 "" "$list"
run redrat2-missing-definition null "[Buttons]\n1=+100 -100\n" 1 \
  "zapline: Failed to find the button definition 2 in the ini file \"$work/null/bin/zapline.ini\"" "1,2"
run redrat2-no-transmitter lirc "[General]\nPort=999\n[Buttons]\n1=+9000 -4500 +560\n" 1 \
  "zapline: RedRat2 COM Exception, Error:80070002, no IR transmitter at /dev/lirc999 (Port=999 in [General] of $work/lirc/bin/zapline.ini): plug it in, or choose one of the devices /dev/lirc* (\"ir-ctl -f -d DEVICE\" shows what each can do)" 1
run redrat3-capture lirc "$rr3" 0 "" "1,0,DELAY,1"
run redrat3-unknown-signal lirc "$rr3" 1 \
  "zapline: RedRat3 COM Exception, Error:80070057, signal \"MENU\" not found for device \"SkyBox\" in $work/signals.txt; the nearest of its 2 signals: 0, 1; sent before: 0 (1 button)" "0,MENU,1"
run redrat3-no-database lirc "[General]\nRedRat3Name=$capture\n" 1 \
  "zapline: Please specify a \"SignalDatabase\" value in the ini file \"$work/lirc/bin/zapline.ini\"" 1
run no-components none - 1 \
  "zapline: Failed to create RedRat2 Connections COM object, Error:80040154" 1

if [ "$failures" -ne 0 ]; then
  echo "$failures memcheck runs failed"
  exit 1
fi
