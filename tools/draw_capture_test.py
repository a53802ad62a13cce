#!/usr/bin/env python3
"""Tests of tools/draw-capture: reading ir-ctl texts, laying out a run as
ir-ctl's replay would send it, refusing what cannot be drawn, the picture."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # nothing left beside the tool
TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "draw-capture")
loader = importlib.machinery.SourceFileLoader("draw_capture", TOOL)
spec = importlib.util.spec_from_loader("draw_capture", loader)
draw_capture = importlib.util.module_from_spec(spec)
loader.exec_module(draw_capture)


class Files(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path


class Layout(Files):
    def test_files_follow_one_another_as_ir_ctl_sends_them(self):
        # Each file's last space is dropped and the gap stands between
        # files; a long silence inside a file ends a press and stays.
        first = self.write("first.txt", "carrier 38000\n# press 1: button 1\n"
                           "pulse 9000\nspace 4500\npulse 560\nspace 40000\n"
                           "pulse 9000\nspace 2250\npulse 560\nspace 99999\n")
        second = self.write("second.txt", "+100 -200 +300 -400\n")
        presses, pauses, total = draw_capture.lay_out(
            [first, second], gap_us=50000, split_us=20000)
        self.assertEqual(
            [(p.label, p.start, p.values, p.carrier) for p in presses],
            [("first.txt #1", 0, [9000, 4500, 560], 38000),
             ("first.txt #2", 54060, [9000, 2250, 560], 38000),
             ("second.txt", 115870, [100, 200, 300], None)])
        self.assertEqual(presses[0].note, "press 1: button 1")
        self.assertEqual(pauses, [(14060, 40000), (65870, 50000)])
        self.assertEqual(total, 116470)

    def test_reads_every_form_ir_ctl_takes(self):
        cases = [
            ("keywords", "pulse 10\nspace 20\npulse 30\n", [10, 20, 30]),
            ("timeout is a space", "pulse 10\ntimeout 20\npulse 30\n",
             [10, 20, 30]),
            ("raw, signed", "+10 -20 +30", [10, 20, 30]),
            ("raw, alternating, commas", "10, 20,30\n", [10, 20, 30]),
            ("comments", "// a remote\npulse 10 # on\nspace 20\n+30\n",
             [10, 20, 30]),
            ("a leading space sends nothing", "space 5\npulse 10\n", [10]),
            ("one kind twice is one longer value",
             "pulse 10\npulse 20\nspace 1\nspace 2\npulse 3\n", [30, 3, 3]),
            ("upper case keywords", "PULSE 10\nSpace 20\npulse 30\n",
             [10, 20, 30]),
        ]
        for name, text, values in cases:
            with self.subTest(name):
                path = self.write("press.txt", text)
                presses, _, _ = draw_capture.lay_out([path], 125000, 20000)
                self.assertEqual([p.values for p in presses], [values])

    def test_refuses_what_cannot_be_drawn_saying_where(self):
        cases = [
            ("pulse\n", ":1: 'pulse' takes one number"),
            ("pulse 9000\nspace x\n", ":2: space needs a whole number"),
            ("pulse 0\n", ":1: pulse 0 is out of range"),
            ("pulse 16777215\n", ":1: pulse 16777215 is out of range"),
            ("+10 -0\n", ":1: space 0 is out of range"),
            ("carrier 38000\npulse 1\ncarrier 36000\n",
             ":3: a second carrier (36000 Hz after 38000 Hz)"),
            ("scancode nec:0x10\n", ":1: a scancode is encoded by ir-ctl"),
            ("pulse 10\nbogus 12\n", ":2: 'bogus' is neither a keyword"),
            ("# nothing but a comment\n", ": no pulse in it"),
            ("space 100\n", ": no pulse in it"),
        ]
        for text, message in cases:
            with self.subTest(text):
                path = self.write("bad.txt", text)
                with self.assertRaises(draw_capture.CaptureError) as error:
                    draw_capture.lay_out([path], 125000, 20000)
                self.assertIn(path + message, str(error.exception))
        with self.assertRaises(draw_capture.CaptureError) as error:
            draw_capture.lay_out([os.path.join(self.folder.name, "none")],
                                 125000, 20000)
        self.assertIn("cannot read it", str(error.exception))


class Picture(Files):
    def run_tool(self, *arguments):
        return subprocess.run([sys.executable, TOOL, *arguments],
                              capture_output=True, text=True)

    def test_draws_every_press_and_pause_in_a_valid_svg(self):
        first = self.write("one.txt", "carrier 38000\npulse 9000\n"
                           "space 4500\npulse 560\nspace 40000\n")
        second = self.write("two.txt", "carrier 38000\npulse 9000\n"
                            "space 4500\npulse 560\n")
        picture = os.path.join(self.folder.name, "run.svg")
        result = self.run_tool("-g", "75000", "-o", picture,
                               "--title", "a <run> & more", first, second)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, picture + "\n")
        svg = ElementTree.parse(picture).getroot()
        texts = [t.text for t in svg.iter("{http://www.w3.org/2000/svg}text")]
        self.assertIn("a <run> & more", texts)
        self.assertIn("1. one.txt", texts)
        self.assertIn("2. two.txt", texts)
        self.assertIn("75 ms", texts)  # the gap between the files
        self.assertIn("2 presses, 4 pulses, 103.1 ms in all, carrier 38 kHz",
                      texts)
        waves = list(svg.iter("{http://www.w3.org/2000/svg}polyline"))
        self.assertEqual(len(waves), 2)

    def test_a_bad_file_is_one_message_and_no_picture(self):
        bad = self.write("bad.txt", "pulse 10\nspace ten\n")
        picture = os.path.join(self.folder.name, "bad.svg")
        result = self.run_tool("-o", picture, bad)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertTrue(result.stderr.startswith(f"draw-capture: {bad}:2: "),
                        result.stderr)
        self.assertFalse(os.path.exists(picture))


if __name__ == "__main__":
    unittest.main()
