#!/bin/bash
# The install tree: cmake --install lays it out, the program runs from it
# without the build tree (the shipped example settings and database, the
# capture transmitter), a link to it and a copy of it elsewhere each read
# their own settings file and sign their messages with their own name, and
# its headers and library build a component of a third party's.
#   install_test.sh CMAKE BUILD_DIR WORK_DIR SOURCE_DIR [CONFIGURE_ARG...]
# The copy finds the runtime in the prefix the build was configured for,
# so for that case the sources are built once more (with CONFIGURE_ARGs)
# for a prefix inside WORK_DIR.
set -euo pipefail
cmake=$1 build=$2 work=$3 source=$4
shift 4
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"

fail() { echo "install test: $*" >&2; exit 1; }

for file in \
    bin/zapline \
    lib/libzaplinecom.so.1 \
    "lib/zapline/components/{C23D0932-0B1F-4C1A-AE62-226BAFDB9716}.so" \
    "lib/zapline/components/{A7049A54-7763-4D74-A99A-F77629237CFC}.so" \
    "lib/zapline/components/{E4531E0C-85AF-3986-B101-99E705BE8F55}.so" \
    "lib/zapline/components/{EC3019C8-A588-34AD-A300-FEB8D668A0E9}.so" \
    include/zapline/platform/com.h \
    include/zapline/libzaplinecom/com-posix.h \
    include/zapline/redrat2/redrat2_interfaces.h \
    include/zapline/redrat3/redrat3_interfaces.h \
    include/zapline/components/signal_source.h \
    lib/cmake/Zapline/ZaplineConfig.cmake \
    share/doc/zapline/signal-database.md \
    share/doc/zapline/examples/linux/zapline.ini \
    share/doc/zapline/examples/linux/signals.txt; do
  [ -e "$prefix/$file" ] || fail "missing $file"
done

# Nothing installed may point back into the build tree.
for binary in "$prefix/bin/zapline" "$prefix"/lib/zapline/components/*.so; do
  if readelf -d "$binary" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "$binary still looks in $build"
  fi
done

# Moved as a whole, out of reach of the build tree's search paths, then
# given the shipped example settings, pointed at this prefix.
mv "$prefix" "$work/moved"
prefix=$work/moved
capture=$work/capture.txt
sed -e "s|^RedRat3Name=.*|RedRat3Name=$capture|" \
    -e "s|^SignalDatabase=.*|SignalDatabase=$prefix/share/doc/zapline/examples/linux/signals.txt|" \
    "$prefix/share/doc/zapline/examples/linux/zapline.ini" >"$prefix/bin/zapline.ini"
"$prefix/bin/zapline" "1,DELAY,CH UP" 2>"$work/errors.txt" ||
  fail "the installed program failed: $(cat "$work/errors.txt")"
[ ! -s "$work/errors.txt" ] || fail "messages: $(cat "$work/errors.txt")"
# Two presses: the Pronto code of 1 and the raw timing of CH UP, each 34
# pulses with its 33 spaces and the silence after it.
[ "$(head -n 1 "$capture")" = "carrier 38000" ] || fail "capture starts: $(head -n 1 "$capture")"
[ "$(grep -c '^pulse ' "$capture")" = 68 ] || fail "pulses: $(grep -c '^pulse ' "$capture")"
[ "$(grep -c '^space ' "$capture")" = 68 ] || fail "spaces: $(grep -c '^space ' "$capture")"
[ "$(sed -n '2,3p;70,71p' "$capture" | tr '\n' ' ')" = "pulse 8993 space 4497 pulse 9000 space 4500 " ] ||
  fail "presses do not begin as expected: $(sed -n '2,3p;70,71p' "$capture" | tr '\n' ' ')"

# settings FILE CAPTURE PREFIX: the shipped example settings, sending into
# CAPTURE with PREFIX's example signal database.
settings() {
  sed -e "s|^RedRat3Name=.*|RedRat3Name=$2|" \
      -e "s|^SignalDatabase=.*|SignalDatabase=$3/share/doc/zapline/examples/linux/signals.txt|" \
      "$3/share/doc/zapline/examples/linux/zapline.ini" >"$1"
}

# box NAME PATH CAPTURE: the program started as PATH (a link or a copy
# called NAME) reads NAME.ini beside PATH, sends into CAPTURE as that file
# says, and signs its messages NAME; the usage text itself stays.
box() {
  local name=$1 path=$2 sent=$3 status=0
  "$path" "1,CH UP" 2>"$work/errors.txt" || status=$?
  [ "$status" = 0 ] && [ ! -s "$work/errors.txt" ] ||
    fail "$name failed ($status): $(cat "$work/errors.txt")"
  [ -s "$sent" ] || fail "$name did not send into $sent as its own settings say"
  status=0
  "$path" 2>"$work/errors.txt" || status=$?
  [ "$status" = 1 ] && [ "$(cat "$work/errors.txt")" = "$name: Usage: Zapline ButtonsToSend" ] ||
    fail "$name without a button list ($status): $(cat "$work/errors.txt")"
}

# One program per set-top box: a symbolic link in another folder, started
# by its path and through PATH. The prefix's own zapline.ini is not read.
mkdir -p "$work/boxes"
ln -s "$prefix/bin/zapline" "$work/boxes/box2"
settings "$work/boxes/box2.ini" "$work/box2-sent.txt" "$prefix"
rm -f "$capture"
box box2 "$work/boxes/box2" "$work/box2-sent.txt"
rm -f "$work/box2-sent.txt"
PATH=$work/boxes:$PATH box box2 box2 "$work/box2-sent.txt"
[ ! -e "$capture" ] || fail "box2 read the settings of the program it links to"

# A copy in another folder, from a prefix the build was configured for.
installed=$work/installed
"$cmake" -S "$source" -B "$work/configured" -DZAPLINE_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$installed" "$@" >"$work/configured.log" 2>&1 &&
  "$cmake" --build "$work/configured" --target zapline >>"$work/configured.log" 2>&1 &&
  "$cmake" --install "$work/configured" >>"$work/configured.log" 2>&1 ||
  fail "the build for $installed failed: $(tail -n 20 "$work/configured.log")"
mkdir -p "$work/copies"
cp "$installed/bin/zapline" "$work/copies/box3"
settings "$work/copies/box3.ini" "$work/box3-sent.txt" "$installed"
box box3 "$work/copies/box3" "$work/box3-sent.txt"
rm -rf "$work/configured"

# A third party's component, built against the installed headers only.
cat >"$work/third_party.cc" <<'EOF'
#include "components/signal_source.h"
#include "redrat3/redrat3_interfaces.h"
extern "C" ZAPLINE_COM_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* object) {
  *object = nullptr;
  ICreateErrorInfo* info = nullptr;
  CreateErrorInfo(&info);
  if (info) info->Release();
  return IsEqualGUID(kRedRat3ConnectionsClass, ISignalSource::kIid) ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}
EOF
"${CXX:-c++}" -std=c++17 -shared -fPIC -fvisibility=hidden -Wl,--no-undefined \
  -I"$prefix/include/zapline" "$work/third_party.cc" -L"$prefix/lib" -lzaplinecom \
  -o "$work/third_party.so" || fail "a component does not build against the installed headers"
echo "install test: passed ($prefix)"
