#!/usr/bin/env python3
"""Puts what tools/bench printed into the README's Performance section.

  tools/bench > /tmp/bench.md && tools/readme_performance.py /tmp/bench.md

Replaces the text between the two markers of the section and leaves the
rest of the README, the pacing table included, as it is.
"""
import pathlib
import sys

BEGIN = "<!-- tools/bench: its tables from here -->"
END = "<!-- tools/bench: to here -->"

readme = pathlib.Path(__file__).resolve().parent.parent / "README.md"
text = readme.read_text()
tables = pathlib.Path(sys.argv[1]).read_text().strip()
start = text.index(BEGIN) + len(BEGIN)
end = text.index(END)
readme.write_text(text[:start] + "\n\n" + tables + "\n\n" + text[end:])
