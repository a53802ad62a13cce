"""The kernel's rc-loopback device seen from user space, for the tests that
run inside the guest (boot.sh): what a sender wrote to /dev/lirc0 comes back
from the same device as raw pulses and spaces, as decoded scancodes (with
the protocol the decoder named) and as key events of the rc0 input device.

Each of the three is read by a thread of its own from the moment the
Receiver is made, so nothing the kernel buffers (a few hundred values per
open file) is lost however long a signal is.
"""

import fcntl
import glob
import os
import struct
import subprocess
import threading
import time

# <linux/lirc.h>
LIRC_GET_FEATURES = 0x80046900
LIRC_SET_SEND_MODE = 0x40046911
LIRC_SET_REC_MODE = 0x40046912
LIRC_SET_SEND_CARRIER = 0x40046913
LIRC_SET_SEND_DUTY_CYCLE = 0x40046915
LIRC_SET_TRANSMITTER_MASK = 0x40046917
LIRC_SET_MEASURE_CARRIER_MODE = 0x4004691D
LIRC_MODE_PULSE = 0x2
LIRC_MODE_MODE2 = 0x4
LIRC_MODE_SCANCODE = 0x8
LIRC_SCANCODE_FLAG_TOGGLE = 1
LIRC_SCANCODE_FLAG_REPEAT = 2
MODE2_PULSE, MODE2_FREQUENCY, MODE2_TIMEOUT = 1, 2, 3

# enum rc_proto, named as ir-ctl and our definitions name them.
PROTOCOLS = [
    "unknown", "other", "rc5", "rc5x_20", "rc5_sz", "jvc", "sony12",
    "sony15", "sony20", "nec", "necx", "nec32", "sanyo", "mcir2-kbd",
    "mcir2-mse", "rc6_0", "rc6_6a_20", "rc6_6a_24", "rc6_6a_32", "rc6_mce",
    "sharp", "xmp", "cec", "imon", "rc_mm_12", "rc_mm_24", "rc_mm_32",
    "xbox_dvd"]

# The decoder (a name in /sys/class/rc/rc0/protocols, as keymaps name it)
# that decodes each protocol.
DECODER = {
    "rc5": "rc-5", "rc5x_20": "rc-5", "rc5_sz": "rc-5-sz", "jvc": "jvc",
    "sony12": "sony", "sony15": "sony", "sony20": "sony", "nec": "nec",
    "necx": "nec", "nec32": "nec", "sanyo": "sanyo", "rc6_0": "rc-6",
    "rc6_6a_20": "rc-6", "rc6_6a_24": "rc-6", "rc6_6a_32": "rc-6",
    "rc6_mce": "rc-6", "sharp": "sharp", "imon": "imon"}

DEVICE = "/dev/lirc0"
SYSFS = "/sys/class/rc/rc0"


def key_codes():
    """KEY_ and BTN_ codes by name, aliases too (KEY_SCREEN is
    KEY_ASPECT_RATIO), from the installed <linux/input-event-codes.h>
    (the C headers are on the host's / we run in)."""
    codes = {}
    with open("/usr/include/linux/input-event-codes.h") as header:
        for line in header:
            words = line.split()
            if (len(words) >= 3 and words[0] == "#define"
                    and words[1].startswith(("KEY_", "BTN_"))):
                if words[2] in codes:
                    codes[words[1]] = codes[words[2]]
                else:
                    try:
                        codes[words[1]] = int(words[2], 0)
                    except ValueError:
                        pass
    return codes


KEY_CODES = key_codes()
KEY_NAMES = {}
for _name, _code in KEY_CODES.items():
    KEY_NAMES.setdefault(_code, _name)




class Decode:
    """One scancode the kernel decoded, as ir-keytable -t shows it."""

    def __init__(self, when, stamp, protocol, scancode, flags):
        # stamp: when the kernel decoded it (CLOCK_MONOTONIC, seconds)
        self.when, self.stamp, self.protocol = when, stamp, protocol
        self.scancode, self.flags = scancode, flags

    def __str__(self):
        text = "lirc protocol(%s): scancode = %#x" % (self.protocol,
                                                       self.scancode)
        if self.flags & LIRC_SCANCODE_FLAG_REPEAT:
            text += " repeat"
        if self.flags & LIRC_SCANCODE_FLAG_TOGGLE:
            text += " toggle=1"
        return text

    def key(self):
        return "%s:%#x" % (self.protocol, self.scancode)


class Key:
    """One key event of the input device."""

    def __init__(self, when, code, value):
        self.when, self.code, self.value = when, code, value
        self.name = KEY_NAMES.get(code, "KEY_%d" % code)

    def __str__(self):
        return "%s: %s" % (("key_up", "key_down", "key_repeat")[self.value],
                           self.name)


def _reader(target, read):
    while True:
        try:
            data = read()
        except OSError:
            return
        if not data:
            return
        target(data)


class Receiver:
    """Everything the device hears from now on."""

    def __init__(self):
        self.lock = threading.Lock()
        self.raw, self.decodes, self.keys = [], [], []
        self.carriers = []  # the carriers reported by the last take()
        self.last_event = time.monotonic()
        self._raw = os.open(DEVICE, os.O_RDONLY)
        fcntl.ioctl(self._raw, LIRC_SET_REC_MODE,
                    struct.pack("I", LIRC_MODE_MODE2))
        self._scancodes = os.open(DEVICE, os.O_RDONLY)
        fcntl.ioctl(self._scancodes, LIRC_SET_REC_MODE,
                    struct.pack("I", LIRC_MODE_SCANCODE))
        events = glob.glob(SYSFS + "/input*/event*")
        self._input = os.open("/dev/input/" + os.path.basename(events[0]),
                              os.O_RDONLY)
        for fd, handle in ((self._raw, self._on_raw),
                           (self._scancodes, self._on_scancodes),
                           (self._input, self._on_input)):
            threading.Thread(target=_reader, daemon=True,
                             args=(handle, lambda fd=fd: os.read(
                                 fd, 24 * 256))).start()

    def _on_raw(self, data):
        now = time.monotonic()
        with self.lock:
            self.last_event = now
            self.raw.extend(struct.unpack("%dI" % (len(data) // 4), data))

    def _on_scancodes(self, data):
        now = time.monotonic()
        with self.lock:
            self.last_event = now
            for i in range(0, len(data) - 23, 24):
                stamp, flags, proto, _, scancode = struct.unpack_from(
                    "QHHIQ", data, i)
                name = PROTOCOLS[proto] if proto < len(PROTOCOLS) else str(
                    proto)
                self.decodes.append(Decode(now, stamp / 1e9, name, scancode,
                                           flags))

    def _on_input(self, data):
        now = time.monotonic()
        with self.lock:
            for i in range(0, len(data) - 23, 24):
                _, _, kind, code, value = struct.unpack_from("qqHHi", data, i)
                if kind == 1:  # EV_KEY
                    self.last_event = now
                    self.keys.append(Key(now, code, value))

    def clear(self):
        with self.lock:
            self.raw, self.decodes, self.keys = [], [], []

    def settle(self, quiet=0.35, longest=10.0):
        """Waits until nothing has arrived for `quiet` seconds and no key is
        held (the kernel released it), at most `longest` seconds."""
        end = time.monotonic() + longest
        while time.monotonic() < end:
            with self.lock:
                held = {}
                for key in self.keys:
                    held[key.code] = key.value != 0
                idle = time.monotonic() - self.last_event
            if idle >= quiet and not any(held.values()):
                return
            time.sleep(0.02)

    def take(self):
        """What arrived since the last clear(): (raw, decodes, keys); raw as
        signed values, + pulse, - space, the frame ends ('timeout') as 0;
        carrier reports into .carriers."""
        with self.lock:
            raw, decodes, keys = self.raw, self.decodes, self.keys
            self.raw, self.decodes, self.keys = [], [], []
        values, self.carriers = [], []
        for value in raw:
            kind, length = value >> 24, value & 0xFFFFFF
            if kind == MODE2_PULSE:
                values.append(length)
            elif kind == MODE2_TIMEOUT:
                values.append(0)
            elif kind == MODE2_FREQUENCY:
                self.carriers.append(length)
            else:
                values.append(-length)
        return values, decodes, keys

    def report_carriers(self, on):
        """rc-loopback reports each write's carrier while on; the decoders
        then miss frame ends, so only for measuring the carrier."""
        fcntl.ioctl(self._raw, LIRC_SET_MEASURE_CARRIER_MODE,
                    struct.pack("I", int(on)))


def frames(raw):
    """The raw values heard, cut at the kernel's frame ends (timeouts) and
    at long spaces: each frame a list of positive lengths, pulse first, ending
    on a pulse."""
    result, frame = [], []
    for value in raw:
        if value > 0:
            frame.append(value)
        elif value < 0 and frame and -value < 20000:
            frame.append(-value)
        elif frame:
            result.append(frame)
            frame = []
    if frame:
        result.append(frame)
    return result


def run(*command, check=True, cwd=None):
    """Runs a peer tool; returns its combined output."""
    done = subprocess.run(command, stdout=subprocess.PIPE, cwd=cwd,
                          stderr=subprocess.STDOUT, text=True, timeout=60)
    if check and done.returncode != 0:
        raise RuntimeError("%s: status %d: %s" % (
            " ".join(command), done.returncode, done.stdout.strip()))
    return done.stdout


def enable(*decoders):
    """Only these decoders on (ir-keytable -p), every keymap entry cleared."""
    run("ir-keytable", "-s", "rc0", "-c", "-p", ",".join(decoders) or "none")


def load_keymap(path):
    """A keymap into rc0 (clearing the old one); its protocols' decoders
    enabled, only those."""
    run("ir-keytable", "-s", "rc0", "-c", "-w", path)


def send_scancode_by_kernel(protocol, scancode):
    """The kernel's own encoder sends one frame: what ir-ctl -S does on
    this device, without ir-ctl's re-filing of NEC scancodes under
    another variant (nec32:0x10000 would go out as necx)."""
    fd = os.open(DEVICE, os.O_WRONLY)
    try:
        fcntl.ioctl(fd, LIRC_SET_SEND_MODE,
                    struct.pack("I", LIRC_MODE_SCANCODE))
        os.write(fd, struct.pack("QHHIQ", 0, 0, PROTOCOLS.index(protocol),
                                 0, scancode))
    finally:
        os.close(fd)


def send_raw_file(path):
    run("ir-ctl", "-d", DEVICE, "--send", path)
