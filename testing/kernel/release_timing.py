"""Measures, inside the guest (boot.sh), when the kernel counts a second
frame of the same scancode (the same toggle) as a new press: the shortest
start-to-start interval of two frames, each one write of the kernel's own
encoder, that gives two key_down events, per protocol; with only that
protocol's decoder enabled and with every decoder enabled (the receiver
timeout follows the enabled decoders). Prints a table in Markdown.
   release_timing.py WORK_DIR
"""

import fcntl
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rc_loopback as rc  # noqa: E402

LIRC_GET_REC_TIMEOUT = 0x80046924

CASES = [("nec", 0x0401), ("necx", 0x123401), ("nec32", 0x12345678),
         ("rc5", 0x1e01), ("rc5x_20", 0x1e0101), ("rc5_sz", 0x2e01),
         ("rc6_0", 0x1234), ("rc6_6a_20", 0x12345), ("rc6_mce", 0x800f0410),
         ("sony12", 0x10001), ("sony15", 0x800001), ("sony20", 0x10801),
         ("jvc", 0x1234), ("sanyo", 0x1234ab), ("sharp", 0x1234),
         ("imon", 0x1234)]


def write_scancode(fd, protocol, scancode):
    os.write(fd, struct.pack("QHHIQ", 0, 0, rc.PROTOCOLS.index(protocol), 0,
                             scancode))


def presses(receiver, fd, protocol, scancode, interval):
    """key_down events for two frames `interval` s apart, start to start;
    and how long one write took."""
    receiver.settle()
    receiver.clear()
    start = time.monotonic()
    write_scancode(fd, protocol, scancode)
    took = time.monotonic() - start
    time.sleep(max(0, start + interval - time.monotonic()))
    write_scancode(fd, protocol, scancode)
    receiver.settle()
    _, _, keys = receiver.take()
    return sum(1 for key in keys if key.value == 1), took


def threshold(receiver, fd, protocol, scancode):
    low, high = 0.0, 0.5  # one press at low, two at high
    took = 0
    if presses(receiver, fd, protocol, scancode, high)[0] != 2:
        return None, None
    while high - low > 0.002:
        middle = (low + high) / 2
        count, took = presses(receiver, fd, protocol, scancode, middle)
        if count >= 2:
            high = middle
        else:
            low = middle
    return high, took


def main():
    work = sys.argv[1]
    receiver = rc.Receiver()
    fd = os.open(rc.DEVICE, os.O_WRONLY)
    fcntl.ioctl(fd, rc.LIRC_SET_SEND_MODE,
                struct.pack("I", rc.LIRC_MODE_SCANCODE))
    print("| protocol | decoders | receiver timeout (ms) | frame (ms) "
          "| start to start (ms) | silence after the frame (ms) |")
    print("| --- | --- | --- | --- | --- | --- |")
    for protocol, scancode in CASES:
        keymap = os.path.join(work, "release-%s.toml" % protocol)
        with open(keymap, "w") as out:
            out.write('[[protocols]]\nname = "t"\nprotocol = "%s"\n'
                      '[protocols.scancodes]\n%#x = "KEY_1"\n'
                      % (rc.DECODER[protocol], scancode))
        for everything in (False, True):
            rc.load_keymap(keymap)
            if everything:
                rc.run("ir-keytable", "-s", "rc0", "-p", "all")
            timeout = struct.unpack("I", fcntl.ioctl(
                receiver._raw, LIRC_GET_REC_TIMEOUT, b"\0" * 4))[0]
            interval, took = threshold(receiver, fd, protocol, scancode)
            if interval is None:
                print("| %s | %s | %.1f | | no second press at 500 | |" % (
                    protocol, "all" if everything else "own", timeout / 1e3))
                continue
            print("| %s | %s | %.1f | %.1f | %.0f | %.0f |" % (
                protocol, "all" if everything else "own", timeout / 1e3,
                took * 1e3, interval * 1e3, (interval - took) * 1e3))
            sys.stdout.flush()


main()
