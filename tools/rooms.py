#!/usr/bin/env python3
"""The tree's rooms and which room's code may include which.

A room is a folder (ir/ has four, one per subfolder and ir/ itself). Every
include between our own files must follow the table ROOMS below, so that
dependencies point one way: the program's folders stand on platform/, the
IR library stands on nothing but text/, and components/ is the only place
where the two meet. Beyond the table:

  - Product code never reaches a test file. Product code is every source
    of a product room that is not a test, and everything it includes.
  - A test may also include testing/, and the rooms named in TEST_ALSO.
  - No two files reach each other through includes (a header and its
    source count as one).

  tools/rooms.py [ROOT]   prints each fault, exits 1 if there is one
"""
import os
import pathlib
import re
import subprocess
import sys

# The program, written once for every platform (the same folders on
# Windows and Linux).
PROGRAM = ("app", "settings", "buttons", "com", "redrat2", "redrat3")
# The Linux IR library.
IR = ("ir", "ir/protocols", "ir/transmitters", "ir/databases")
# Code that only tests, measures or shakes the product.
TEST_ROOMS = ("testing", "e2e", "bench", "fuzz")

# Each room and the other rooms its code may include.
ROOMS = {
    # The run sequence hands the run to one back end.
    "app": {"settings", "buttons", "com", "redrat2", "redrat3", "platform",
            "text"},
    "settings": {"platform", "text"},
    "buttons": {"platform", "text"},
    "com": {"platform", "text"},
    # A back end walks the button list and calls its transmitter through
    # com/; the application object it is given has the settings.
    "redrat2": {"buttons", "com", "platform", "text"},
    "redrat3": {"buttons", "com", "platform", "text"},
    # The layer below the program. On Linux its COM surface is our own
    # runtime's.
    "platform": {"libzaplinecom", "text", "stop"},
    # Our COM runtime, a library of its own that third-party components
    # load too, knows nothing of the program or the IR library.
    "libzaplinecom": {"text"},
    # Escaping and message text, which every room may use: it uses the
    # standard library only.
    "text": set(),
    # The signals that stop a run, which the platform layer and the IR
    # library both look at: it uses the C library only.
    "stop": set(),
    # The signal uses none of the other IR rooms, and no room of the
    # library knows the platform, COM or the program.
    "ir": {"text"},
    "ir/protocols": {"ir", "text"},
    "ir/transmitters": {"ir", "text", "stop"},
    "ir/databases": {"ir", "ir/protocols", "text"},
    # COM objects adapting the IR library to the transmitter interfaces. Of
    # the program's rooms they use only the doors in COMPONENT_DOORS.
    "components": set(IR) | {"libzaplinecom", "text", "stop"},
    # Test helpers know what they help to test, never components/, whose
    # own helpers stay beside its tests.
    "testing": set(PROGRAM) | set(IR) | {"platform", "libzaplinecom", "text",
                                         "stop"},
    # These drive the product from outside, and none of them uses another.
    "e2e": set(PROGRAM) | set(IR) | {"platform", "libzaplinecom", "text",
                                     "stop", "components", "testing"},
    "bench": set(PROGRAM) | set(IR) | {"platform", "libzaplinecom", "text",
                                       "stop", "components", "testing"},
    "fuzz": set(PROGRAM) | set(IR) | {"platform", "libzaplinecom", "text",
                                      "stop", "components", "testing"},
}

# The program's headers that components/ may include: the COM surface and
# the transmitter interfaces (which a third-party component is given too),
# the program's own split of a button list, which needs no platform, and
# the program's way to its settings file and its reading of it, so that a
# device that cannot be opened can say what the settings chose.
COMPONENT_DOORS = {
    "platform/com.h",
    "redrat2/redrat2_interfaces.h",
    "redrat3/redrat3_interfaces.h",
    "buttons/button_token.h",
    "platform/profile.h",
    "platform/program_path.h",
    "settings/settings_path.h",
}

# Rooms a room's tests may include beyond the room's own and testing/.
TEST_ALSO = {
    # The COM helpers are tested through the transmitters' interfaces.
    "com": {"redrat2", "redrat3"},
    # The deep-folder test finds the settings file as the program does.
    "platform": {"settings"},
}

# Includes that break a rule today, left out of every check. Each is to be
# deleted once its cause is gone; one that no longer happens is a fault.
EXCEPTIONS = set()

SOURCE = re.compile(r"\.(h|cc|c)$")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
TEST_FILE = re.compile(r"_test\.(h|cc)$")


def room(path):
    """The room of a path relative to the root, or None."""
    parts = path.split("/")
    if len(parts) > 2 and "/".join(parts[:2]) in ROOMS:
        return "/".join(parts[:2])
    if len(parts) > 1 and parts[0] in ROOMS:
        return parts[0]
    return None


def unit(path):
    # A header and its source are one unit; tests are units of their own.
    return re.sub(r"\.(h|cc|c)$", "", path)


def sources(root):
    """Our source files below root, relative to it: those git knows of
    (tracked or not ignored) in a checkout, else every file."""
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True)
        inside = (pathlib.Path(top.stdout.strip()).resolve()
                  == pathlib.Path(root).resolve())
    except (OSError, subprocess.CalledProcessError):
        inside = False
    if inside:
        listed = subprocess.run(
            ["git", "-C", root, "ls-files", "-z", "--cached", "--others",
             "--exclude-standard"],
            capture_output=True, text=True, check=True).stdout.split("\0")
    else:
        listed = [os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names]
    names = [name.replace(os.sep, "/") for name in listed]
    return sorted(name for name in names if SOURCE.search(name)
                  and os.path.isfile(os.path.join(root, name)))


def includes(root, name):
    with open(os.path.join(root, name), encoding="utf-8",
              errors="replace") as f:
        return INCLUDE.findall(f.read())


def product_closure(graph, files):
    """Each product file, with the product source it is reached from: the
    non-test sources of the product rooms and all they include."""
    reached = {}
    todo = []
    for name in files:
        if (room(name) not in TEST_ROOMS and not TEST_FILE.search(name)
                and not name.endswith(".h")):
            reached[name] = name
            todo.append(name)
    while todo:
        name = todo.pop()
        for target in graph.get(name, ()):
            if target not in reached:
                reached[target] = reached[name]
                todo.append(target)
    return reached


def is_test_side(name):
    return room(name) in TEST_ROOMS or bool(TEST_FILE.search(name))


def faults(root, exceptions=EXCEPTIONS):
    files = sources(root)
    found = []
    graph = {}
    used_exceptions = set()
    for name in files:
        if room(name) is None:
            found.append(f"{name} is in no room: give its folder a row in "
                         "tools/rooms.py")
            continue
        graph[name] = []
        for target in includes(root, name):
            if (name, target) in exceptions:
                used_exceptions.add((name, target))
            elif room(target) is None:
                found.append(f"{name} includes {target}, which is in no room")
            else:
                if not os.path.isfile(os.path.join(root, target)):
                    found.append(f"{name} includes {target}, which is not "
                                 "there")
                graph[name].append(target)

    product = product_closure(graph, files)
    for name, targets in graph.items():
        own = room(name)
        allowed = ROOMS[own] | {own}
        if name not in product and own not in TEST_ROOMS:
            allowed = allowed | {"testing"} | TEST_ALSO.get(own, set())
        for target in targets:
            theirs = room(target)
            if name in product and is_test_side(target):
                via = product[name]
                found.append(
                    f"{name} includes {target}: product code never includes "
                    "test code" + (f" (it is reached from {via})"
                                   if via != name else ""))
            elif theirs not in allowed and not (
                    own == "components" and target in COMPONENT_DOORS):
                found.append(f"{name} ({own}) includes {target} ({theirs}), "
                             f"which is not among the rooms it may use: "
                             f"{', '.join(sorted(allowed - {own})) or 'none'}")
    for name, target in sorted(exceptions - used_exceptions):
        found.append(f"{name} no longer includes {target}: delete its "
                     "exception in tools/rooms.py")

    # A loop is a unit that reaches itself.
    edges = {}
    for name, targets in graph.items():
        for target in targets:
            if unit(target) != unit(name):
                edges.setdefault(unit(name), set()).add(unit(target))
    for start in sorted(edges):
        seen, todo = set(), list(edges[start])
        while todo:
            node = todo.pop()
            if node == start:
                found.append(f"{start} reaches itself through includes")
                break
            if node not in seen:
                seen.add(node)
                todo.extend(edges.get(node, ()))
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else str(
        pathlib.Path(__file__).resolve().parent.parent)
    found = faults(root)
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
