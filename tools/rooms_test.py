#!/usr/bin/env python3
"""The tree keeps to its rooms (tools/rooms.py), and the check finds each
kind of fault in a small tree made for it."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing left beside the tool
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rooms  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# A small tree that keeps every rule: a program folder on the platform, a
# back end and its interfaces, the IR library, a component adapting it, and
# tests with their helpers.
TREE = {
    "platform/com.h": "",
    "platform/os.h": '#include "platform/com.h"\n',
    "platform/os.cc": '#include "platform/os.h"\n',
    "buttons/button_token.h": "",
    "buttons/list.h": '#include "buttons/button_token.h"\n#include "platform/os.h"\n',
    "buttons/list.cc": '#include "buttons/list.h"\n',
    "com/holder.h": '#include "platform/com.h"\n',
    "com/holder_test.cc": '#include "com/holder.h"\n'
                          '#include "redrat2/redrat2_interfaces.h"\n'
                          '#include "testing/fakes.h"\n',
    "redrat2/redrat2_interfaces.h": '#include "platform/com.h"\n',
    "redrat2/send.cc": '#include "com/holder.h"\n#include "buttons/list.h"\n',
    "ir/signal.h": "",
    "ir/protocols/nec.h": '#include "ir/signal.h"\n',
    "ir/protocols/nec.cc": '#include "ir/protocols/nec.h"\n',
    "ir/protocols/nec_test.cc": '#include "ir/protocols/nec.h"\n'
                                '#include "testing/emulator.h"\n',
    "components/port.cc": '#include "ir/protocols/nec.h"\n'
                          '#include "redrat2/redrat2_interfaces.h"\n'
                          '#include "buttons/button_token.h"\n',
    "components/prefix.h": '#include "testing/emulator.h"\n',
    "components/port_test.cc": '#include "components/prefix.h"\n',
    "testing/fakes.h": '#include "platform/com.h"\n',
    "testing/emulator.h": '#include "ir/protocols/nec.h"\n',
}


def make(folder, files):
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


class TheTree(unittest.TestCase):
    def test_keeps_its_rooms(self):
        found = rooms.faults(ROOT)
        if found:
            self.fail("the tree breaks its rooms:\n" + "\n".join(found))


class EachFault(unittest.TestCase):
    def faults(self, change, exceptions=frozenset()):
        with tempfile.TemporaryDirectory() as folder:
            make(folder, {**TREE, **change})
            return rooms.faults(folder, set(exceptions))

    def test_the_small_tree_keeps_its_rooms(self):
        self.assertEqual(self.faults({}), [])

    def test_each_broken_rule_is_named(self):
        cases = [
            ("the platform uses the IR library",
             {"platform/os.cc": '#include "platform/os.h"\n'
                                '  #  include "ir/signal.h"\n'},
             "platform/os.cc (platform) includes ir/signal.h (ir)"),
            ("a program folder uses components/",
             {"com/holder.h": '#include "components/prefix.h"\n'},
             "com/holder.h (com) includes components/prefix.h (components)"),
            ("the signal uses a room of its own library",
             {"ir/signal.h": '#include "ir/protocols/nec.h"\n'},
             "ir/signal.h (ir) includes ir/protocols/nec.h (ir/protocols)"),
            ("a component reaches past the program's doors",
             {"components/port.cc": '#include "buttons/list.h"\n'},
             "components/port.cc (components) includes buttons/list.h"),
            ("product code includes a test helper",
             {"buttons/list.cc": '#include "testing/fakes.h"\n'},
             "buttons/list.cc includes testing/fakes.h: product code never "
             "includes test code"),
            ("product code reaches testing/ through a helper of its room",
             {"components/port.cc": '#include "components/prefix.h"\n'},
             "components/prefix.h includes testing/emulator.h: product code "
             "never includes test code (it is reached from "
             "components/port.cc)"),
            ("an include loop across rooms' files",
             {"buttons/button_token.h": '#include "buttons/list.h"\n'},
             "buttons/list reaches itself through includes"),
            ("a folder that is no room",
             {"tools/helper.cc": ""},
             "tools/helper.cc is in no room"),
        ]
        for name, change, fault in cases:
            with self.subTest(name):
                found = self.faults(change)
                self.assertTrue(any(line.startswith(fault) for line in found),
                                "\n".join(found))

    def test_an_exception_holds_only_while_it_is_needed(self):
        broken = {"platform/os.cc": '#include "ir/signal.h"\n'}
        exception = {("platform/os.cc", "ir/signal.h")}
        self.assertEqual(self.faults(broken, exception), [])
        self.assertEqual(self.faults({}, exception),
                         ["platform/os.cc no longer includes ir/signal.h: "
                          "delete its exception in tools/rooms.py"])


if __name__ == "__main__":
    unittest.main()
