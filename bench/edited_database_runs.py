#!/usr/bin/env python3
"""Whole runs of the program while its database file is edited under it.

Each run sends a list with pauses into a capture file, and the database is
cut short, rewritten in place a line longer, or saved by an editor at a
set moment of the run. What each run did is counted: killed by a signal
(never wanted), sent the buttons as the file held them when the run
loaded it (exit 0), or refused with one message (exit 1). A run that
exits 0 must have sent exactly what a run of the unedited file sends.

    bench/edited_database_runs.py [BUILD_DIR]    (default build/linux)

Not a test: the moments depend on the machine, and what is counted is
printed, not judged.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/linux")


def lay_out(folder, database, device):
    os.makedirs(os.path.join(folder, "bin"))
    program = os.path.join(folder, "bin", "zapline")
    shutil.copy(os.path.join(BUILD, "bin", "zapline"), program)
    os.symlink(os.path.join(BUILD, "lib"), os.path.join(folder, "lib"))
    capture = os.path.join(folder, "capture.txt")
    with open(os.path.join(folder, "bin", "zapline.ini"), "w") as ini:
        ini.write("[General]\nRedRat3Name=%s\nSignalDatabase=%s\n"
                  "DeviceName=%s\n" % (capture, database, device))
    return program, capture


def run(program, capture, buttons, edit=None, at_ms=0):
    """One run; `edit` is called `at_ms` after its start."""
    if os.path.exists(capture):
        os.remove(capture)
    child = subprocess.Popen([program, buttons], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    if edit:
        time.sleep(at_ms / 1000.0)
        edit()
    _, errors = child.communicate(timeout=60)
    sent = open(capture).read() if os.path.exists(capture) else ""
    return child.returncode, errors, sent


def own_database(entries, version):
    """Our own format: buttons 1, 2, 0 and b3.. of device Box, each its
    own raw timing; version 2 gives 1, 2 and 0 other values."""
    lines = ["# v2"] if version == 2 else []
    lines.append("[Box]")
    extra = 100 if version == 2 else 0
    for name, value in (("1", 600), ("2", 700), ("0", 800)):
        lines.append("%s = +9000 -4500 +%d -40000" % (name, value + extra))
    for i in range(3, entries):
        lines.append("b%d = +9000 -4500 +%d -40000" % (i, 1000 + i % 5000))
    return "\n".join(lines) + "\n"


def keymap(buttons):
    lines = ['[[protocols]]', 'name = "Box"', 'protocol = "nec"',
             'variant = "nec32"', '[protocols.scancodes]']
    lines += ['0x%08x = "KEY_%d"' % (0x10000000 + i, i) for i in range(buttons)]
    return "\n".join(lines) + "\n"


def lirc_file(buttons):
    lines = ["begin remote", "  name Box", "  bits 32",
             "  flags SPACE_ENC|CONST_LENGTH", "  header 9000 4500",
             "  one 560 1690", "  zero 560 560", "  ptrail 560",
             "  gap 108000", "  begin codes"]
    lines += ["    KEY_%d 0x%08x" % (i, 0x10000000 + i) for i in range(buttons)]
    lines += ["  end codes", "end remote"]
    return "\n".join(lines) + "\n"


class Tally:
    def __init__(self, title):
        self.title = title
        self.killed = self.same = self.refused = self.wrong = 0
        self.messages = set()

    def add(self, status, errors, sent, expected):
        if status < 0:
            self.killed += 1
            self.messages.add("killed by %s" % signal.Signals(-status).name)
        elif status == 0 and sent == expected:
            self.same += 1
        elif status == 1 and errors.count("\n") == 1:
            self.refused += 1
            self.messages.add(errors.strip())
        else:
            self.wrong += 1
            self.messages.add("exit %d: %s" % (status, errors.strip()))

    def show(self):
        print("%s: %d runs sent what they loaded, %d refused with one "
              "message, %d killed by a signal, %d sent something else" %
              (self.title, self.same, self.refused, self.killed, self.wrong))
        for message in sorted(self.messages):
            print("    " + message[:300])


def in_place(path, text):
    # As cp and an editor that saves in place write: the same file,
    # emptied, then written.
    with open(path, "w") as file:
        file.write(text)


def main():
    folder = tempfile.mkdtemp(prefix="zapline-edits-")
    try:
        database = os.path.join(folder, "db.txt")
        program, capture = lay_out(os.path.join(folder, "p"), database, "Box")

        # 3,000 entries, cut short or rewritten a line longer at 50, 200
        # and 350 ms into 1,DELAY,DELAY,DELAY,DELAY,2, three times each.
        original = own_database(3000, 1)
        changed = own_database(3000, 2)
        buttons = "1,DELAY,DELAY,DELAY,DELAY,2"
        in_place(database, original)
        status, errors, expected = run(program, capture, buttons)
        assert status == 0, errors
        for name, edit in (("truncated", lambda: os.truncate(database, 0)),
                           ("rewritten a line longer",
                            lambda: in_place(database, changed))):
            tally = Tally("3,000 entries %s" % name)
            for at_ms in (50, 200, 350):
                for _ in range(3):
                    in_place(database, original)
                    tally.add(*run(program, capture, buttons, edit, at_ms),
                              expected)
            tally.show()

        # Ten buttons saved a line longer by vim and by ed, in place,
        # during 1,DELAY,DELAY,DELAY,0.
        original = own_database(10, 1)
        buttons = "1,DELAY,DELAY,DELAY,0"
        in_place(database, original)
        status, errors, expected = run(program, capture, buttons)
        assert status == 0, errors
        editors = {
            "vim": ["vim", "-u", "DEFAULTS", "-i", "NONE", "-n", "-es",
                    database],
            "ed": ["ed", "-s", database],
        }
        for name, command in editors.items():
            if not shutil.which(command[0]):
                continue
            tally = Tally("ten buttons saved a line longer by %s" % name)
            for at_ms in (50, 150, 250):
                in_place(database, original)
                inode = os.stat(database).st_ino

                def save():
                    subprocess.run(command, input="0a\n# v2\n.\nw\nq\n",
                                   text=True, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, check=True)
                tally.add(*run(program, capture, buttons, save, at_ms),
                          expected)
                if os.stat(database).st_ino != inode:
                    tally.messages.add("(%s saved a new file)" % name)
            tally.show()

        # A LIRC file and a keymap of 200,000 buttons cut short 2, 10, 30
        # and 60 ms into a run.
        for name, text in (("LIRC file", lirc_file(200000)),
                           ("keymap", keymap(200000))):
            in_place(database, text)
            status, errors, expected = run(program, capture, "KEY_1")
            assert status == 0, errors
            tally = Tally("%s of 200,000 buttons (%.1f MB) cut short" %
                          (name, len(text) / 1e6))
            for at_ms in (2, 10, 30, 60):
                for _ in range(3):
                    in_place(database, text)
                    tally.add(*run(program, capture, "KEY_1",
                                   lambda: os.truncate(database,
                                                       len(text) // 2),
                                   at_ms), expected)
            tally.show()
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
