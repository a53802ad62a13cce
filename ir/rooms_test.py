#!/usr/bin/env python3
"""The rooms of ir/ keep their dependencies one way: the signal (ir/ itself)
includes no other room, protocols and transmitters only the signal,
databases the signal and the protocols; and no two files (a header and its
source counted as one) reach each other through includes, within a room or
across."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ALLOWED = {
    "signal": {"signal"},
    "protocols": {"signal", "protocols"},
    "transmitters": {"signal", "transmitters"},
    "databases": {"signal", "protocols", "databases"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(ir/[^"]+)"', re.M)


def room(path):
    parts = pathlib.PurePosixPath(path).parts
    return parts[1] if len(parts) > 2 else "signal"


def unit(path):
    # A header and its source are one unit; tests are units of their own.
    return re.sub(r"\.(h|cc)$", "", path)


def main():
    faults = []
    edges = {}
    for file in sorted((ROOT / "ir").rglob("*")):
        if file.suffix not in (".h", ".cc"):
            continue
        name = file.relative_to(ROOT).as_posix()
        for target in INCLUDE.findall(file.read_text()):
            if not (ROOT / target).exists():
                faults.append(f"{name} includes {target}, which is not there")
                continue
            if room(target) not in ALLOWED[room(name)]:
                faults.append(f"{name} ({room(name)}) includes {target} "
                              f"({room(target)})")
            if unit(target) != unit(name):
                edges.setdefault(unit(name), set()).add(unit(target))
    # A loop is a unit that reaches itself.
    for start in sorted(edges):
        seen, todo = set(), list(edges[start])
        while todo:
            node = todo.pop()
            if node == start:
                faults.append(f"{start} reaches itself through includes")
                break
            if node not in seen:
                seen.add(node)
                todo.extend(edges.get(node, ()))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
