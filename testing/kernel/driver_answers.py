"""What a LIRC transmitter answers: the ioctls and write rules our
transmitter relies on, asked of DEVICE, one line per request. Run against
rc-loopback inside the guest, and against the emulator
(testing/lirc_emulator/) on the host, so that the two can be compared.
   driver_answers.py [DEVICE]
"""

import errno
import fcntl
import os
import struct
import sys
import time

LIRC_GET_FEATURES = 0x80046900
LIRC_SET_SEND_MODE = 0x40046911
LIRC_SET_SEND_CARRIER = 0x40046913
LIRC_SET_SEND_DUTY_CYCLE = 0x40046915
LIRC_SET_TRANSMITTER_MASK = 0x40046917
LIRC_MODE_PULSE = 0x2
LIRC_MODE_SCANCODE = 0x8
# The sending features; receiving ones differ by device and are not ours.
SEND_FEATURES = 0x2 | 0x100 | 0x200 | 0x400


def set_up(fd, request, value):
    """The answer of a set-up ioctl: its return value or the errno."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    libc.ioctl.argtypes = [ctypes.c_int, ctypes.c_ulong, ctypes.c_void_p]
    cell = ctypes.c_uint32(value)
    answer = libc.ioctl(fd, request, ctypes.byref(cell))
    if answer < 0:
        return errno.errorcode[ctypes.get_errno()]
    return str(answer)


def write(fd, values):
    data = struct.pack("%dI" % len(values), *values)
    start = time.monotonic()
    try:
        wrote = os.write(fd, data)
    except OSError as error:
        return errno.errorcode[error.errno], 0
    return "%d bytes" % wrote, time.monotonic() - start


def answers(device):
    fd = os.open(device, os.O_RDWR)
    lines = []
    features = struct.unpack("I", fcntl.ioctl(
        fd, LIRC_GET_FEATURES, b"\0" * 4))[0]
    lines.append("features (sending): %#x" % (features & SEND_FEATURES))
    for name, mode in (("scancode", LIRC_MODE_SCANCODE),
                       ("pulse", LIRC_MODE_PULSE)):
        lines.append("send mode %s: %s" % (
            name, set_up(fd, LIRC_SET_SEND_MODE, mode)))
    for carrier in (38000, 36000, 0):
        lines.append("carrier %d: %s" % (
            carrier, set_up(fd, LIRC_SET_SEND_CARRIER, carrier)))
    for duty in (50, 1, 99, 0, 100):
        lines.append("duty cycle %d: %s" % (
            duty, set_up(fd, LIRC_SET_SEND_DUTY_CYCLE, duty)))
    for mask in (1, 2, 3, 4, 5, 0xffffffff, 0):
        lines.append("emitter mask %#x: %s" % (
            mask, set_up(fd, LIRC_SET_TRANSMITTER_MASK, mask)))
    # Set back as a run would find them (loopback hears emitter 1 only).
    set_up(fd, LIRC_SET_TRANSMITTER_MASK, 1)
    set_up(fd, LIRC_SET_SEND_CARRIER, 38000)
    set_up(fd, LIRC_SET_SEND_DUTY_CYCLE, 50)
    for name, values in (
            ("one pulse", [500]),
            ("an even count", [500, 500]),
            ("1023 values", [100] * 1023),
            ("1025 values", [100] * 1025),
            ("a zero", [500, 0, 500]),
            ("500000 us", [250000, 1, 249999]),
            ("500001 us", [250000, 1, 250000])):
        lines.append("write %s: %s" % (name, write(fd, values)[0]))
    answer, took = write(fd, [50000, 1000, 50000])
    lines.append("write of 101 ms returns after it: %s" % (
        "yes" if took >= 0.101 else "no, after %.1f ms" % (took * 1e3)))
    os.close(fd)
    return lines


if __name__ == "__main__":
    print("\n".join(answers(sys.argv[1] if len(sys.argv) > 1
                            else "/dev/lirc0")))
