#!/usr/bin/env python3
"""Prints the README's tables from the JSON of the benchmarks tools/bench ran.

  tools/bench_tables.py FOLDER   (FOLDER/zapline_*_bench.json)
"""
import json
import sys


def results(folder, bench):
    """The benchmark's results by name, those that ran to their end."""
    try:
        with open(f"{folder}/{bench}.json") as file:
            data = json.load(file)
    except (OSError, ValueError):
        return {}
    found = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        parts = b["name"].split("/")
        # BENCHMARK_CAPTURE names keep their case after the slash.
        key = "/".join(parts[:2]) if parts[0] == "ZaplineAgainstIrsend" else parts[0]
        found[key] = b
    return found


def press_tables(folder):
    press = results(folder, "zapline_press_bench")
    names = [
        ("Nec", "`nec:0x0401`"),
        ("Sony12", "`sony12:0x10001`"),
        ("Jvc", "`jvc:0x1234`"),
        ("Rc6_6a_32", "`rc6_6a_32:0x12345678`"),
        ("Rc5", "`rc5:0x1e01` (toggle flipped)"),
        ("Rc6_0", "`rc6_0:0x1234` (toggle flipped)"),
        ("Rc6Mce", "`rc6_mce:0x800f0410` (toggle flipped)"),
        ("RawTimingNecFrame",
         "a learned NEC frame as raw timing (68 values, its 40 ms silence)"),
        ("ProntoNecFrame", "the same frame as Pronto hex"),
    ]
    print("### Presses on air")
    print()
    print("The time from one press to the next on air, eight presses of one "
          "button through the emulated LIRC device, beside `ir-ctl` sending "
          "the same frame eight times in one run on the same device "
          "(`-S` the scancode, or `-s` a file of the frame), alternately "
          "(`build/linux/bench/zapline_press_bench`); ir-ctl waits its gap "
          "(`-g`, 125 ms unless told otherwise) after each send, whatever "
          "the protocol:")
    print()
    print("| definition | press to press | ir-ctl | run / ir-ctl |")
    print("| --- | --- | --- | --- |")
    for key, label in names:
        if key in press:
            b = press[key]
            print(f"| {label} | {b['press_to_press_ms']:.0f} ms | "
                  f"{b['ir_ctl_ms']:.0f} ms | {b['ratio']:.2f}× |")
    one = press.get("OnePressRunBesideIrCtl")
    if one:
        print()
        print("A run of one press, `nec:0x0401`, from start to exit with the "
              "silence it waits out at its end, beside `ir-ctl -S "
              "nec:0x0401` on the same device, alternately:")
        print()
        print("| run | `ir-ctl -S` | run / ir-ctl |")
        print("| --- | --- | --- |")
        print(f"| {one['zapline_ms']:.0f} ms | {one['ir_ctl_ms']:.0f} ms | "
              f"{one['ratio']:.2f}× |")
    print()


def lircd_table(folder):
    lircd = results(folder, "zapline_lircd_daemon_bench")
    print("### Through the LIRC daemon")
    print()
    print("Three buttons (`KEY_1,KEY_2,KEY_OK`) through lircd, the real "
          "program beside `irsend SEND_ONCE REMOTE KEY_1 KEY_2 KEY_OK` on "
          "the same lircd, alternately "
          "(`build/linux/bench/zapline_lircd_daemon_bench`); both wait alike "
          "for lircd to send, and processor time is each client's own cost:")
    print()
    print("| remote | run | irsend | run / irsend | processor time | "
          "processor time, run / irsend |")
    print("| --- | --- | --- | --- | --- | --- |")
    rows = [("ZaplineAgainstIrsend/mceusb",
             "Debian's `mceusb` (`lircd.conf.mceusb`)"),
            ("ZaplineAgainstIrsend/small_remote",
             "a small remote with a 20 ms gap")]
    for key, label in rows:
        b = lircd.get(key)
        if b:
            print(f"| {label} | {b['zapline_ms']:.0f} ms | "
                  f"{b['irsend_ms']:.0f} ms | {b['ratio']:.2f}× | "
                  f"{b['zapline_cpu_ms']:.2f} ms against "
                  f"{b['irsend_cpu_ms']:.2f} ms | {b['cpu_ratio']:.2f}× |")
    print()


def formats_table(folder):
    keymap = results(folder, "zapline_keymap_bench").get(
        "KeymapRunAgainstBareStart")
    conf = results(folder, "zapline_lircd_conf_bench").get(
        "WholeRunsSideBySide")
    print("### Other database formats")
    print()
    print("Whole runs, three buttons into the capture transmitter, beside a "
          "bare start in the same run "
          "(`build/linux/bench/zapline_keymap_bench`, "
          "`zapline_lircd_conf_bench`):")
    print()
    print("| database | run | bare start | run / bare start |")
    print("| --- | --- | --- | --- |")
    if conf:
        print(f"| a 200-button LIRC remote file | {conf['lirc_ms']:.2f} ms | "
              f"{conf['bare_ms']:.2f} ms | {conf['ratio']:.2f}× |")
        print(f"| our own format, three buttons | "
              f"{conf['own_format_ms']:.2f} ms | {conf['bare_ms']:.2f} ms | "
              f"{conf['own_format_ratio']:.2f}× |")
    if keymap:
        print(f"| the largest keymap Debian ships (`dib0700_rc5.toml`) | "
              f"{keymap['keymap_ms']:.2f} ms | {keymap['bare_ms']:.2f} ms | "
              f"{keymap['ratio']:.2f}× |")
    print()


if __name__ == "__main__":
    press_tables(sys.argv[1])
    lircd_table(sys.argv[1])
    formats_table(sys.argv[1])
