"""The installed program against the real kernel, run inside the guest
(boot.sh) with rc-loopback as /dev/lirc0: what the program sends is heard
by the kernel's own decoders and compared with what the kernel's encoder,
irsimsend's pulses and the program's capture replayed make of the same
buttons.
   suite.py PREFIX WORK_DIR [GROUP...]
Each group writes WORK_DIR/results/GROUP.txt: one line per case, "ok" or
"FAIL" with what was sent and what the kernel heard, and last "done".
"""

import glob
import re
import os
import signal
import sys
import time
import tomllib
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver_answers  # noqa: E402
import rc_loopback as rc  # noqa: E402

PREFIX, WORK = sys.argv[1], sys.argv[2]
PROGRAM = os.path.join(PREFIX, "bin/zapline")
receiver = None

# Every protocol the kernel decodes, with the edges of its range and bit
# patterns (the NEC family only where the scancode stays in its variant).
SCANCODES = [
    "rc5:0x1e01", "rc5:0", "rc5:0x1f7f", "rc5:0x40", "rc5:0x1555",
    "rc5x_20:0x1e0101", "rc5x_20:0", "rc5x_20:0x1f7f3f", "rc5x_20:0xa552a",
    "rc5_sz:0x2e01", "rc5_sz:0", "rc5_sz:0x2fff",
    "jvc:0x1234", "jvc:0", "jvc:0xffff", "jvc:0xa55a",
    "sony12:0x10001", "sony12:0", "sony12:0x1f007f",
    "sony15:0x800001", "sony15:0", "sony15:0xff007f",
    "sony20:0x10801", "sony20:0", "sony20:0x1fff7f",
    "nec:0x401", "nec:0", "nec:0xffff", "nec:0xaa55",
    "necx:0x123401", "necx:0x10000", "necx:0xfeffff",
    "nec32:0x12345678", "nec32:0x10000", "nec32:0xfffeffff",
    "nec32:0xa5a55a5a",
    "sanyo:0x1234ab", "sanyo:0", "sanyo:0x1fffff",
    "rc6_0:0x1234", "rc6_0:0", "rc6_0:0xffff",
    "rc6_6a_20:0x12345", "rc6_6a_20:0", "rc6_6a_20:0xfffff",
    "rc6_6a_24:0x123456", "rc6_6a_24:0", "rc6_6a_24:0xffffff",
    "rc6_6a_32:0x12345678", "rc6_6a_32:0", "rc6_6a_32:0xffffffff",
    "rc6_mce:0x800f0410", "rc6_mce:0x800f0000", "rc6_mce:0x800f7fff",
    "sharp:0x1234", "sharp:0", "sharp:0x1fff",
    "imon:0x1234", "imon:0x7fffffff", "imon:0x7f",
]

# The frames of one press where it is more than one: Sony remotes send
# three (docs/scancodes.md).
PRESS_FRAMES = {"sony12": 3, "sony15": 3, "sony20": 3}

# One button of each protocol, for the presses.
PRESS_SCANCODES = list({text.split(":")[0]: text
                        for text in reversed(SCANCODES)}.values())[::-1]

# LIRC remote files of protocols the kernel decodes: (file, remote).
LIRC_REMOTES = [
    ("/usr/share/lirc/remotes/leadtek/lircd.conf.RM-0010", "RM-0010"),
    ("/usr/share/lirc/remotes/hauppauge/lircd.conf.hauppauge",
     "hauppauge_pvr"),
    ("/usr/share/lirc/remotes/mceusb/lircd.conf.mceusb", "mceusb"),
    ("/usr/share/lirc/remotes/streamzap/lircd.conf.streamzap",
     "Streamzap_PC_Remote"),
]

KEYMAP_PROTOCOLS = {"nec", "rc5", "rc-5", "rc6", "rc-6", "rc-5-sz", "jvc",
                    "sony", "sanyo", "sharp", "imon"}


class Results:
    def __init__(self, group):
        os.makedirs(os.path.join(WORK, "results"), exist_ok=True)
        self.file = open(os.path.join(WORK, "results", group + ".txt"), "w")

    def case(self, name, failures, details=""):
        if failures:
            self.file.write("FAIL %s: %s\n" % (name, "; ".join(failures)))
            for line in details.splitlines():
                self.file.write("    %s\n" % line)
        else:
            self.file.write("ok %s\n" % name)
        self.file.flush()

    def done(self):
        self.file.write("done\n")
        self.file.close()


def near_peer(ours, theirs):
    """testing/peer_tolerance.h's NearPeer: within 3 % or 20 us."""
    difference = abs(ours - theirs)
    return difference <= 20 or difference <= 0.03 * theirs


def pulses_differ(ours, theirs):
    """Why two lists of frames are not alike, or None."""
    if len(ours) != len(theirs):
        return "%d frames, the kernel's encoder %d" % (len(ours),
                                                      len(theirs))
    for number, (mine, its) in enumerate(zip(ours, theirs), 1):
        if len(mine) != len(its):
            return "frame %d: %d values, the kernel's encoder %d" % (
                number, len(mine), len(its))
        for index, (a, b) in enumerate(zip(mine, its), 1):
            if not near_peer(a, b):
                return "frame %d value %d: ours %d, the kernel's %d" % (
                    number, index, a, b)
    return None


def press_frames(raw, count):
    """A press of `count` alike frames as heard, cut into them whatever the
    spaces between them: each is as long as the press less those spaces,
    divided by `count`."""
    values = raw[:raw.index(0)] if 0 in raw else raw
    while values and values[0] < 0:
        values = values[1:]
    values = [abs(v) for v in values]
    size = (len(values) + 1) // count - 1
    return [values[i * (size + 1):i * (size + 1) + size]
            for i in range(count)]


def listed(frames):
    return "\n".join(" ".join(("+%d" if i % 2 == 0 else "-%d") % v
                              for i, v in enumerate(frame))
                     for frame in frames)


def heard(decodes, keys=()):
    return "\n".join(["heard: %s" % d for d in decodes] +
                     ["keys:  %s" % k for k in keys])


def run_program(settings, buttons):
    """The installed program once, with `settings` beside it; returns its
    messages ('' when it showed none) and what the kernel heard."""
    with open(os.path.join(PREFIX, "bin/zapline.ini"), "w") as out:
        out.write(settings)
    receiver.settle()
    receiver.clear()
    done = rc.subprocess.run([PROGRAM, buttons], stderr=rc.subprocess.PIPE,
                             stdout=rc.subprocess.DEVNULL, text=True,
                             timeout=60)
    receiver.settle()
    messages = done.stderr.strip()
    if done.returncode != 0 and not messages:
        messages = "exit status %d" % done.returncode
    return messages, receiver.take()


def by_kernel(action):
    receiver.settle()
    receiver.clear()
    action()
    receiver.settle()
    return receiver.take()


def buttons_settings(**buttons):
    return "[General]\nPort=0\n\n[Buttons]\n" + "".join(
        "%s=%s\n" % item for item in buttons.items())


def database_settings(path, device, name="/dev/lirc0"):
    return "[General]\nRedRat3Name=%s\nSignalDatabase=%s\nDeviceName=%s\n" % (
        name, path, device)


def write(path, text):
    with open(path, "w") as out:
        out.write(text)
    return path


def one_key_keymap(decoder, scancode, name):
    return write(os.path.join(WORK, name + ".toml"),
                 '[[protocols]]\nname = "%s"\nprotocol = "%s"\n'
                 '[protocols.scancodes]\n%#x = "KEY_1"\n'
                 % (name, decoder, scancode))


def split(text):
    protocol, scancode = text.split(":")
    return protocol, int(scancode, 0)


# --- 0. presses --------------------------------------------------------

def check_presses(results, name, settings, button, key):
    for buttons, presses in ((button + "," + button, 2),
                             (",".join([button] * 3), 3),
                             (button + ",DELAY," + button, 2)):
        messages, (_, decodes, keys) = run_program(settings, buttons)
        downs = [k for k in keys if k.value == 1]
        failures = []
        if messages:
            failures.append("the program said: " + messages)
        if len(downs) != presses or any(
                k.code != rc.KEY_CODES[key] for k in downs):
            failures.append("%d presses sent, %d key_down %s" % (
                presses, len(downs), " ".join(k.name for k in downs)))
        results.case("%s %s" % (name, buttons), failures,
                     "sent: %s\n%s" % (buttons, heard(decodes, keys)))


def lirc_remote(path, remote):
    """The block of `remote` in a LIRC remote file, in a file of its own
    (irsimsend reads only a file's first remote), and its button names."""
    blocks = re.findall(r"^[ \t]*begin remote\b.*?^[ \t]*end remote\b",
                        open(path, errors="replace").read(),
                        re.MULTILINE | re.DOTALL)
    block = next(b for b in blocks
                 if re.search(r"^\s*name\s+%s\s*$" % re.escape(remote), b,
                              re.MULTILINE))
    codes = re.search(r"begin codes(.*?)end codes", block, re.DOTALL)
    names = [line.split()[0] for line in codes.group(1).splitlines()
             if line.split() and not line.strip().startswith("#")]
    return write(os.path.join(WORK, remote + ".lircd.conf"),
                 block + "\n"), names


def group_presses():
    results = Results("presses")
    for text in PRESS_SCANCODES:
        protocol, scancode = split(text)
        rc.load_keymap(one_key_keymap(rc.DECODER[protocol], scancode,
                                      protocol))
        check_presses(results, "scancode " + text,
                      buttons_settings(A=text), "A", "KEY_1")
    # A keymap of each protocol.
    for path, table, key in list({
            protocol_of(path): (path, table, key)
            for path, table, key in reversed(sample_keymaps())}.values()):
        rc.load_keymap(path)
        check_presses(results, "keymap %s %s" % (os.path.basename(path), key),
                      database_settings(path, table), key, key)
    for original, remote in LIRC_REMOTES:
        path, names = lirc_remote(original, remote)
        button = names[0]
        settings = database_settings(path, remote)
        rc.enable(*sorted(set(rc.DECODER.values())))
        _, (_, decodes, _) = run_program(settings, button)
        if not decodes:
            results.case("LIRC %s %s" % (remote, button),
                         ["the kernel decoded nothing of one press"])
            continue
        first = decodes[0]
        rc.load_keymap(one_key_keymap(rc.DECODER[first.protocol],
                                      first.scancode, "lirc"))
        check_presses(results, "LIRC %s %s (%s)" % (remote, button,
                                                    first.key()),
                      settings, button, "KEY_1")
    results.done()


# --- 0b. pacing: one run after another, other buttons between -------------

# When a run is stopped, from its first press on air: just after a frame,
# or in the wait for the hold before the same button again, as it falls
# for each protocol; each protocol and receiver timeout gets the next.
STOP_MOMENTS = (0.3, 0.45, 0.6)

LIRC_SET_REC_TIMEOUT = 0x40046918
LIRC_GET_REC_TIMEOUT = 0x80046924
DIGITS = "1234567890"


def receiver_timeout(micros=None):
    """Sets the receiver timeout of rc0 (LIRC_SET_REC_TIMEOUT) when given;
    returns what it is."""
    fd = os.open(rc.DEVICE, os.O_RDONLY)
    try:
        if micros is not None:
            rc.fcntl.ioctl(fd, LIRC_SET_REC_TIMEOUT,
                           rc.struct.pack("I", micros))
        return rc.struct.unpack("I", rc.fcntl.ioctl(
            fd, LIRC_GET_REC_TIMEOUT, b"\0" * 4))[0]
    finally:
        os.close(fd)


def first_write(raw):
    """The pulses and spaces of the first write heard (up to the timeout
    rc-loopback ends it with), as raw timing text, the way a recording
    of the button would hold them."""
    values = raw[:raw.index(0)] if 0 in raw else raw
    while values and values[0] < 0:
        values = values[1:]
    return " ".join(("+%d" if v > 0 else "-%d") % abs(v) for v in values)


def run_shell(settings, command):
    """`command` in a shell (the program as "$Z"), as a script would run
    it; returns its messages and what the kernel heard."""
    with open(os.path.join(PREFIX, "bin/zapline.ini"), "w") as out:
        out.write(settings)
    receiver.settle()
    receiver.clear()
    done = rc.subprocess.run(["sh", "-c", command], stderr=rc.subprocess.PIPE,
                             stdout=rc.subprocess.DEVNULL, text=True,
                             timeout=60, env=dict(os.environ, Z=PROGRAM))
    receiver.settle()
    return done.stderr.strip(), receiver.take()


def holds_device(pid):
    """Whether the guest's kernel lists process `pid` as holding a flock
    (the program's lock on the device, taken at its first press and held
    to its end)."""
    with open("/proc/locks") as locks:
        for line in locks:
            parts = line.split()
            if len(parts) > 4 and parts[1] == "FLOCK" and parts[4] == str(pid):
                return True
    return False


def has_device_open(pid):
    """Whether process `pid` has the device open (a run opens it before
    it waits for the lock)."""
    folder = "/proc/%d/fd" % pid
    try:
        names = os.listdir(folder)
    except OSError:
        return False
    for name in names:
        try:
            if os.readlink(os.path.join(folder, name)) == rc.DEVICE:
                return True
        except OSError:
            pass
    return False


def wait_for(what, run, longest=20.0):
    """Waits until what() holds, while `run` is still going; False when
    it ended first or `longest` seconds passed."""
    end = time.monotonic() + longest
    while time.monotonic() < end and run.poll() is None:
        if what():
            return True
        time.sleep(0.005)
    return False


def start_program(buttons):
    return rc.subprocess.Popen([PROGRAM, buttons], stderr=rc.subprocess.PIPE,
                               stdout=rc.subprocess.DEVNULL, text=True)


def start_queued(first, second):
    """Starts a run of `first`, and once the guest's kernel shows it holding
    the device, a run of `second`, which then waits for the device. Returns
    both, and whether the second was seen waiting while the first still
    ran (on a busy guest it may not be: the caller tries again)."""
    runs = [start_program(first)]
    wait_for(lambda: holds_device(runs[0].pid), runs[0])
    runs.append(start_program(second))
    waiting = wait_for(lambda: has_device_open(runs[1].pid), runs[1])
    return runs, waiting and runs[0].poll() is None


def run_queued(settings, first, second, stop_after=None):
    """Two runs, the second started while the first sends and waiting for
    the device (each run holds it from its first press to its end), so
    that it sends the moment the first has ended: as a second run would
    on a machine where a program starts in a few milliseconds, not the
    guest's 100-200 ms. Their order is the one the guest's kernel reports
    (the first holds the device's lock before the second starts), not a
    guess at how long a start takes; where the second was not yet waiting
    when the first ended (a busy guest), the two are run again. With
    `stop_after`, the first is stopped by SIGTERM that many seconds into
    its first press. Returns the first's exit status, the messages of
    each, and what the kernel heard."""
    with open(os.path.join(PREFIX, "bin/zapline.ini"), "w") as out:
        out.write(settings)
    for _ in range(3):
        receiver.settle()
        receiver.clear()
        runs, waiting = start_queued(first, second)
        if stop_after is not None:
            first_press = time.monotonic()
            wait_for(lambda: time.monotonic() >= first_press + stop_after,
                     runs[0], longest=stop_after + 1)
            waiting = waiting and runs[0].poll() is None
            runs[0].send_signal(signal.SIGTERM)
        said = [run.communicate(timeout=60)[1].strip() for run in runs]
        receiver.settle()
        heard_now = receiver.take()
        if waiting:
            break
    return runs[0].returncode, said, heard_now


def group_pacing():
    """For each protocol: other buttons between presses of one (1,2,1 and
    1,2,2), ten different digits in one run, two runs one right after the
    other (1;1 and 1;2, and with the second waiting for the device as the
    first sends), and a recording of a press pressed twice; heard
    as key_down events, at the decoders' own receiver timeout and at
    125 ms (the default of a driver that cannot set its own)."""
    results = Results("pacing")
    stops = 0
    for text in PRESS_SCANCODES:
        protocol, base = split(text)
        codes = {digit: base + i for i, digit in enumerate(DIGITS)}
        keymap = write(os.path.join(WORK, "pacing-%s.toml" % protocol),
                       '[[protocols]]\nname = "pacing"\nprotocol = "%s"\n'
                       '[protocols.scancodes]\n' % rc.DECODER[protocol] +
                       "".join('%#x = "KEY_%s"\n' % (codes[d], d)
                               for d in DIGITS))
        buttons = {d: "%s:%#x" % (protocol, codes[d]) for d in DIGITS}
        learned = None
        for timeout in (None, 125000):
            rc.load_keymap(keymap)
            set_to = receiver_timeout(timeout)
            where = "%s at %.1f ms" % (protocol, set_to / 1e3)
            if learned is None:
                _, (raw, _, _) = run_program(buttons_settings(**buttons), "1")
                learned = first_write(raw)
            settings = buttons_settings(L="carrier 38000 %s -40000" % learned,
                                        **buttons)
            for name, command, expected in (
                    ("1,2,1", '"$Z" 1,2,1', "121"),
                    ("1,2,2", '"$Z" 1,2,2', "122"),
                    ("ten digits", '"$Z" ' + ",".join(DIGITS), DIGITS),
                    ("1; 1", '"$Z" 1; "$Z" 1', "11"),
                    ("1; 2", '"$Z" 1; "$Z" 2', "12"),
                    # The first run's last press has the toggle of the
                    # second's first: one frame, for every protocol.
                    ("2,3,1; 1, the second run waiting", ("2,3,1", "1"),
                     "2311"),
                    ("2,3,1; 2, the second run waiting", ("2,3,1", "2"),
                     "2312"),
                    ("a recording of 1, twice", '"$Z" L,L', "11")):
                start = time.monotonic()
                if isinstance(command, tuple):
                    _, said, (_, decodes, keys) = run_queued(settings,
                                                             *command)
                    messages = " ".join(said).strip()
                else:
                    messages, (_, decodes, keys) = run_shell(settings,
                                                             command)
                took = time.monotonic() - start
                downs = [k.name for k in keys if k.value == 1]
                want = ["KEY_" + d for d in expected]
                failures = []
                if messages:
                    failures.append("the program said: " + messages)
                if downs != want:
                    failures.append("key_down %s, not %s" % (
                        " ".join(downs), " ".join(want)))
                results.case("%s: %s" % (where, name), failures,
                             "sent: %s (%.1f s with settling)\n%s" % (
                                 command, took, heard(decodes, keys)))
            # A run stopped as it sends: the presses it sent and the next
            # run's are each a new press, and the stopped run says so.
            after = STOP_MOMENTS[stops % len(STOP_MOMENTS)]
            stops += 1
            status, (said, next_said), (_, decodes, keys) = run_queued(
                settings, ",".join(["5"] * 30), "5", stop_after=after)
            downs = [k.name for k in keys if k.value == 1]
            sent = re.search(r"stopped by SIGTERM after (\d+) press",
                             said)
            failures = []
            if status != 1 or not sent:
                failures.append("the stopped run ended with status %d, "
                                "saying: %s" % (status, said))
            if next_said:
                failures.append("the next run said: " + next_said)
            want = ["KEY_5"] * ((int(sent.group(1)) if sent else 0) + 1)
            if downs != want:
                failures.append("key_down %s, not %s" % (
                    " ".join(downs), " ".join(want)))
            results.case("%s: 5,5,... stopped %.2f s into its first "
                         "press; 5" % (where, after), failures,
                         "stopped run: %s\n%s" % (said,
                                                   heard(decodes, keys)))
    results.done()


# --- 1. scancodes ------------------------------------------------------

def group_scancodes():
    results = Results("scancodes")
    rc.enable(*sorted(set(rc.DECODER.values())))
    for text in SCANCODES:
        protocol, scancode = split(text)
        expected = "%s:%#x" % (protocol, scancode)
        messages, (raw, decodes, _) = run_program(buttons_settings(A=text),
                                                  "A")
        k_raw, k_decodes, _ = by_kernel(
            lambda: rc.send_scancode_by_kernel(protocol, scancode))
        # A Sony press is three frames; the kernel's encoder sends one.
        count = PRESS_FRAMES.get(protocol, 1)
        theirs = rc.frames(k_raw) * count
        ours = press_frames(raw, count) if count > 1 else rc.frames(raw)
        failures = []
        if messages:
            failures.append("the program said: " + messages)
        got = [d.key() for d in decodes]
        if got.count(expected) != count:
            failures.append("decoded %d times as %s, not %d" % (
                got.count(expected), expected, count))
        # A second decode by another decoder is the kernel's cross-talk
        # when its own encoder's frame gives the same.
        if sorted(got) != sorted(d.key() for d in k_decodes * count):
            failures.append("decoded otherwise than the kernel's own frame")
        difference = pulses_differ(ours, theirs)
        if difference:
            failures.append(difference)
        others = [key for key in got if key != expected]
        if others:
            text += " (also %s, as the kernel's own frame)" % " ".join(others)
        results.case(text, failures,
                     "ours:   %s\n%s\nkernel: %s\n%s" % (
                         listed(ours), heard(decodes), listed(theirs),
                         heard(k_decodes)))
    results.done()


# --- 2. keymaps --------------------------------------------------------

def reachable_keys(table):
    """The keys of a keymap's table that the kernel's decoders can give,
    each once: an rc6_mce scancode with bit 15 set is not one, as the
    decoder takes that bit for the toggle (such keymaps are for receivers
    that decode by themselves, as imon's do)."""
    mce = table.get("variant") == "rc6_mce"
    first = {}
    for scancode, key in table["scancodes"].items():
        first.setdefault(key, int(scancode, 0))  # the one the program sends
    return [key for key, scancode in first.items()
            if not (mce and scancode & 0x8000) and key in rc.KEY_CODES]


def protocol_of(keymap):
    with open(keymap, "rb") as text:
        return tomllib.load(text)["protocols"][0]["protocol"]


def sample_keymaps():
    """(path, table name, one key) of two keymaps for each protocol and
    variant the kernel decodes, in name order."""
    chosen, seen = [], {}
    for path in sorted(glob.glob("/lib/udev/rc_keymaps/*.toml")):
        with open(path, "rb") as text:
            tables = tomllib.load(text).get("protocols", [])
        if not tables or any(t.get("protocol") not in KEYMAP_PROTOCOLS
                             or not t.get("scancodes") for t in tables):
            continue
        kind = (tables[0]["protocol"], tables[0].get("variant", ""))
        if seen.get(kind, 0) >= 2:
            continue
        seen[kind] = seen.get(kind, 0) + 1
        keys = reachable_keys(tables[0])
        chosen.append((path, tables[0]["name"], keys[len(keys) // 2]))
    return chosen


def group_keymaps():
    results = Results("keymaps")
    for path, table, _ in sample_keymaps():
        with open(path, "rb") as text:
            keys = reachable_keys(tomllib.load(text)["protocols"][0])
        # The first, the last and some between, each once.
        step = max(1, len(keys) // 6)
        sent = list(dict.fromkeys(keys[::step] + keys[-1:]))
        rc.load_keymap(path)
        messages, (_, decodes, events) = run_program(
            database_settings(path, table), ",".join(sent))
        downs = [k for k in events if k.value == 1]
        failures = []
        if messages:
            failures.append("the program said: " + messages)
        # By code: some names are aliases (KEY_SCREEN, KEY_ASPECT_RATIO).
        if [k.code for k in downs] != [rc.KEY_CODES[k] for k in sent]:
            failures.append("key_down events differ")
        results.case("%s (%s)" % (os.path.basename(path), table), failures,
                     "sent: %s\ngot:  %s\n%s" % (" ".join(sent),
                                                 " ".join(k.name
                                                          for k in downs),
                                                 heard(decodes)))
    results.done()


# --- 3. LIRC remote files ----------------------------------------------

def group_lirc_remotes():
    results = Results("lirc_remotes")
    rc.enable(*sorted(set(rc.DECODER.values())))
    simsend = os.path.join(WORK, "simsend")
    os.makedirs(simsend, exist_ok=True)
    for original, remote in LIRC_REMOTES:
        path, names = lirc_remote(original, remote)
        buttons = list(dict.fromkeys(names[:2] + names[len(names) // 2:][:1]
                                     + names[-1:]))
        theirs, details = [], ""
        for button in buttons:
            rc.run("irsimsend", "-k", button, path, cwd=simsend)
            _, decodes, _ = by_kernel(lambda: rc.send_raw_file(
                os.path.join(simsend, "simsend.out")))
            theirs += [d.key() for d in decodes]
            details += "irsimsend %s: %s\n" % (
                button, " ".join(d.key() for d in decodes))
        messages, (_, decodes, _) = run_program(
            database_settings(path, remote), ",".join(buttons))
        ours = [d.key() for d in decodes]
        failures = []
        if messages:
            failures.append("the program said: " + messages)
        if not theirs:
            failures.append("irsimsend's pulses decode as nothing")
        if ours != theirs:
            failures.append("decoded otherwise than irsimsend's pulses")
        results.case("%s %s" % (os.path.basename(original), remote),
                     failures,
                     "sent: %s\n%sours: %s" % (",".join(buttons), details,
                                               " ".join(ours)))
    results.done()


# --- 4. captures -------------------------------------------------------

def group_captures():
    results = Results("captures")
    keymap = write(os.path.join(WORK, "capture-keys.toml"), "".join(
        '[[protocols]]\nname = "%s"\nprotocol = "%s"\n%s'
        '[protocols.scancodes]\n%#x = "%s"\n' % (
            name, decoder, variant, scancode, key)
        for name, decoder, variant, scancode, key in (
            ("a", "nec", "", 0x401, "KEY_1"),
            ("b", "rc-5", "", 0x1e01, "KEY_2"),
            ("c", "rc-6", 'variant = "rc6_mce"\n', 0x800f0410, "KEY_3"),
            ("d", "sony", 'variant = "sony12"\n', 0x10001, "KEY_4"))))
    rc.load_keymap(keymap)
    database = write(os.path.join(WORK, "capture-signals.txt"),
                     "[box]\nA = nec:0x401\nB = rc5:0x1e01\n"
                     "C = rc6_mce:0x800f0410\nD = sony12:0x10001\n"
                     "E = carrier 38000 +9000 -4500 +560 -560 +560 -1690 "
                     "+560 -40000\n")
    folder = os.path.join(WORK, "capture")
    # One run each, then two runs one right after the other.
    for runs in (["A,B,C,D"], ["A,A,DELAY,B,B,C,E,D,A"], ["A", "A"],
                 ["E", "E"], ["B", "B"]):
        buttons = "; ".join(runs)
        command = "; ".join('"$Z" ' + run for run in runs)
        if os.path.isdir(folder):
            for old in glob.glob(folder + "/*"):
                os.remove(old)
        os.makedirs(folder, exist_ok=True)
        capture = os.path.join(folder, "zapline-capture.txt")
        messages, (_, direct, direct_keys) = run_shell(
            database_settings(database, "box"), command)
        captured, _ = run_shell(
            database_settings(database, "box", capture), command)
        script = capture[:-len(".txt")] + "-replay.sh"
        _, replayed, replayed_keys = by_kernel(lambda: rc.run("sh", script))
        failures = []
        for said in (messages, captured):
            if said:
                failures.append("the program said: " + said)
        if [d.key() for d in replayed] != [d.key() for d in direct]:
            failures.append("the replay decodes otherwise than the run")
        # Presses of the same frame are files of their own, the hold
        # between them: the replay's writes are heard as the presses were.
        downs = [[k.name for k in keys if k.value == 1]
                 for keys in (direct_keys, replayed_keys)]
        if downs[0] != downs[1]:
            failures.append("the replay is heard as other presses")
        with open(script) as text:
            command = text.read().strip().splitlines()[-1]
        results.case(buttons, failures,
                     "direct:   %s\nreplayed: %s\nkeys: %s / %s\n"
                     "command: %s" % (
                         " ".join(d.key() for d in direct),
                         " ".join(d.key() for d in replayed),
                         " ".join(downs[0]), " ".join(downs[1]), command))
    results.done()


# --- 5. the driver's rules ---------------------------------------------

def nec_frame(scancode):
    address, command = scancode >> 8, scancode & 0xff
    bits = address | (~address & 0xff) << 8 | command << 16 | (
        ~command & 0xff) << 24
    frame = [9000, 4500]
    for bit in range(32):
        frame += [563, 1688 if bits >> bit & 1 else 563]
    return frame + [563]


def group_driver():
    results = Results("driver")
    rc.load_keymap(one_key_keymap("nec", 0x401, "long"))
    rc.enable("nec")
    # 20 NEC frames 40 ms apart: 1,359 values over 2.1 s, more than one
    # write may hold, so the program cuts it at its gaps.
    frames, gap = 20, 40000
    values = []
    for _ in range(frames):
        values += nec_frame(0x401) + [gap]
    values.pop()
    definition = "carrier 38000 " + " ".join(
        ("+%d" if i % 2 == 0 else "-%d") % v for i, v in enumerate(values))
    messages, (raw, decodes, _) = run_program(buttons_settings(A=definition),
                                              "A")
    heard_frames = rc.frames(raw)
    failures = []
    if messages:
        failures.append("the program said: " + messages)
    if heard_frames != [nec_frame(0x401)] * frames:
        failures.append("%d frames heard, %d values" % (
            len(heard_frames), sum(map(len, heard_frames))))
    if len(decodes) != frames or any(d.key() != "nec:0x401" for d in decodes):
        failures.append("%d decodes" % len(decodes))
    # Each write went out whole before the gap after it was slept: the
    # frame that begins a write (rc-loopback hands the decoders a write at
    # once, so the frames inside one come within a few milliseconds of
    # one another, far less than a period) comes as many frame
    # periods after the first as frames went before it. The kernel stamps
    # a decode when its decoding thread gets to it, which a busy host can
    # delay by milliseconds, the first write's as well as any other's: so
    # the writes are weighed against one another, not against the first.
    # Against the period, the earliest and the latest may differ by a few
    # ticks and that delay; a write that skipped its gap would stand 40 ms
    # early against the others, one taken as returning at once a frame's
    # length.
    period = (sum(nec_frame(0x401)) + gap) / 1e6
    starts = [d.stamp - decodes[0].stamp for d in decodes]
    offsets = sorted((start - i * period, i + 1)
                     for i, start in enumerate(starts)
                     if i == 0 or start - starts[i - 1] > period / 2)
    intervals = [b - a for a, b in zip(starts, starts[1:])]
    if offsets and offsets[-1][0] - offsets[0][0] > 0.025:
        (early, first), (late, last) = offsets[0], offsets[-1]
        failures.append(
            "against the frame period, frame %d began %.1f ms later than "
            "frame %d (%+.1f and %+.1f ms from the first)" % (
                last, (late - early) * 1e3, first, late * 1e3, early * 1e3))
    results.case("a raw signal of %d values over %.1f s" % (
        len(values), sum(values) / 1e6), failures,
        "sent: %s ...\nheard: %d frames: %s\nintervals (ms): %s" % (
            definition[:120], len(heard_frames),
            listed(heard_frames[:1]),
            " ".join("%.1f" % (i * 1e3) for i in intervals)))

    # The carrier of each protocol as the kernel's encoder sets it; last,
    # as carrier reports hide the frame ends from the decoders.
    receiver.report_carriers(True)
    try:
        for text in ("rc5:0x1e01", "rc5_sz:0x2e01", "rc6_0:0x1234",
                     "rc6_mce:0x800f0410", "jvc:0x1234", "sony12:0x10001",
                     "nec:0x401", "sanyo:0x1234ab", "sharp:0x1234",
                     "imon:0x1234"):
            protocol, scancode = split(text)
            messages, _ = run_program(buttons_settings(A=text), "A")
            ours = receiver.carriers
            by_kernel(lambda: rc.send_scancode_by_kernel(protocol, scancode))
            theirs = receiver.carriers
            failures = ["the program said: " + messages] if messages else []
            if not theirs or ours != theirs:
                failures.append("carrier %s, the kernel's encoder %s" % (
                    ours, theirs))
            results.case("the carrier of " + text, failures)
    finally:
        receiver.report_carriers(False)

    # The answers of the driver itself.
    answers = driver_answers.answers(rc.DEVICE)
    write(os.path.join(WORK, "results", "driver_answers.txt"),
          "\n".join(answers) + "\n")
    expected = {
        "features (sending): 0x702", "carrier 38000: 0", "duty cycle 50: 0",
        "duty cycle 0: EINVAL", "duty cycle 100: EINVAL",
        "emitter mask 0x3: 0", "emitter mask 0x4: 2",
        "emitter mask 0xffffffff: 2", "write an even count: EINVAL",
        "write 1023 values: 4092 bytes", "write 1025 values: EINVAL",
        "write a zero: EINVAL", "write 500000 us: 12 bytes",
        "write 500001 us: EINVAL", "write of 101 ms returns after it: yes"}
    missing = sorted(expected - set(answers))
    results.case("rc-loopback's answers", [
        "not answered so: " + ", ".join(missing)] if missing else [],
        "\n".join(answers))
    results.done()


GROUPS = {"presses": group_presses, "pacing": group_pacing,
          "scancodes": group_scancodes,
          "keymaps": group_keymaps, "lirc_remotes": group_lirc_remotes,
          "captures": group_captures, "driver": group_driver}


def main():
    global receiver
    receiver = rc.Receiver()
    status = 0
    for name in sys.argv[3:] or list(GROUPS):
        start = time.monotonic()
        try:
            GROUPS[name]()
        except Exception:
            status = 1
            with open(os.path.join(WORK, "results", name + ".txt"),
                      "a") as out:
                out.write("FAIL the group stopped:\n" +
                          traceback.format_exc())
        print("%s: %.1f s" % (name, time.monotonic() - start), flush=True)
    return status


sys.exit(main())
