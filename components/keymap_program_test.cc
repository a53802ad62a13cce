// Keymaps sent by the real program and by Debian's ir-ctl -k KEYMAP -K KEY
// through the same emulated LIRC device: for every key of a sample of the
// keymaps Debian ships (and of small ones for the protocols it ships none
// of), the same number of values, each within 3 % or 20 us, and the same
// carrier. Left out, because ir-ctl 1.22.1 gets them wrong: sharp (bit
// spaces of 1000/2000 us where the kernel sends 680/1680), pulse_length
// and manchester tables, and nec tables holding codes longer than 16 bits
// (ir-ctl drops their high bytes).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/databases/keymap.h"
#include "ir/protocols/protocols.h"
#include "ir/protocols/scancode.h"
#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"
#include "testing/peer_tolerance.h"

namespace zapline::ir {
namespace {

using zapline::peers::EmulatedDevice;
using zapline::peers::WriteRecord;

const char kDebianKeymaps[] = "/lib/udev/rc_keymaps";

// Keymaps of the protocols Debian ships no keymap of, with the edges of
// their scancodes.
// One table to a file: ir-ctl looks a key up in every table of its file.
const char kSony12[] = R"([[protocols]]
name = "sony12"
protocol = "sony"
variant = "sony12"
[protocols.scancodes]
0x0 = "KEY_POWER"
0x10015 = "KEY_NUMERIC_1"
0x1f007f = "KEY_MUTE"
)";
const char kSony15[] = R"([[protocols]]
name = "sony15"
protocol = "sony"
variant = "sony-15"
[protocols.scancodes]
0xff007f = "KEY_POWER"
0x970016 = "KEY_NUMERIC_2"
)";
const char kSony20[] = R"([[protocols]]
name = "sony20"
protocol = "sony"
variant = "sony20"
[protocols.scancodes]
0x1fff7f = "KEY_POWER"
0x1a0b15 = "KEY_NUMERIC_3"
)";
const char kJvc[] = R"([[protocols]]
name = "jvc"
protocol = "jvc"
[protocols.scancodes]
0x0000 = "KEY_POWER"
0x0317 = "KEY_NUMERIC_1"
0xffff = "KEY_MUTE"
)";
const char kSanyo[] = R"([[protocols]]
name = "sanyo"
protocol = "sanyo"
[protocols.scancodes]
0x000000 = "KEY_POWER"
0x1fffff = "KEY_MUTE"
0x0c1a5e = "KEY_NUMERIC_1"
)";
const char kRaw[] = R"([[protocols]]
name = "learned"
protocol = "raw"
carrier = 36000
[[protocols.raw]]
keycode = "KEY_POWER"
raw = "+2400 -600 +1200 -600 +600 -600 +1200"
[[protocols.raw]]
keycode = "KEY_MUTE"
raw = "9000 4500 560 560 560 1690 560"
)";

struct Sample {
  std::string keymap;  // a path
  std::string table;
  bool carrier_given;  // false: ir-ctl asks for carrier 0, which is refused
  bool toggles;        // its presses carry a toggle bit
};

// One program run with its own prefix, settings and device, so that runs
// go side by side.
struct KeymapRun {
  const Sample* sample;
  std::vector<std::string> keys;
  std::vector<std::string> definitions;  // of the keys, as pressed
  std::unique_ptr<TempFolder> folder = std::make_unique<TempFolder>();
  std::unique_ptr<EmulatedDevice> ours = std::make_unique<EmulatedDevice>();
  std::unique_ptr<EmulatedDevice> theirs = std::make_unique<EmulatedDevice>();
  int our_pid = -1, their_pid = -1;

  // Each key twice in a row, "K,K": the second press a new one too.
  std::vector<std::string> OurCommand() const {
    std::string list;
    for (const std::string& key : keys)
      list += (list.empty() ? "" : ",") + key + "," + key;
    return {*folder / "bin/zapline", list};
  }
  std::vector<std::string> TheirCommand() const {
    std::vector<std::string> command = {"ir-ctl", "-d", theirs->Path(), "-k",
                                        sample->keymap, "-g", "1000"};
    for (const std::string& key : keys) {
      command.push_back("-K");
      command.push_back(key);
    }
    return command;
  }
  // ir-ctl warns of keys given twice in a keymap: not of interest here.
  std::vector<std::string> QuietTheirCommand() const {
    std::vector<std::string> command = {"sh", "-c",
                                        "exec \"$0\" \"$@\" 2>/dev/null"};
    for (const std::string& word : TheirCommand()) command.push_back(word);
    return command;
  }
  void Start() {
    LayOutProgram(folder->Path(),
                  "[General]\nRedRat3Name=" + ours->Path() +
                      "\nSignalDatabase=" + sample->keymap +
                      "\nDeviceName=" + sample->table + "\n");
    our_pid = ours->Start(OurCommand());
    their_pid = theirs->Start(QuietTheirCommand());
  }
};

TEST(KeymapProgram, SendsEveryKeyAsIrCtlDoes) {
  ASSERT_EQ(std::system("ir-ctl --help >/dev/null 2>&1"), 0)
      << "ir-ctl is missing: tools/setup-debian installs it (Debian's "
         "v4l-utils package)";
  ASSERT_TRUE(std::filesystem::is_directory(kDebianKeymaps))
      << kDebianKeymaps << " is missing: tools/setup-debian installs it "
      << "(Debian's ir-keytable package)";
  TempFolder handmade;
  WriteFile(handmade / "sony12.toml", kSony12);
  WriteFile(handmade / "sony15.toml", kSony15);
  WriteFile(handmade / "sony20.toml", kSony20);
  WriteFile(handmade / "jvc.toml", kJvc);
  WriteFile(handmade / "sanyo.toml", kSanyo);
  WriteFile(handmade / "raw.toml", kRaw);
  const std::string debian = std::string(kDebianKeymaps) + "/";
  const std::vector<Sample> samples = {
      {debian + "anysee.toml", "anysee", true, false},             // nec
      {debian + "allwinner_ba10_tv_box.toml", "allwinner_ba10_tv_box",
       true, false},                                  // nec, no variant
      {debian + "behold.toml", "behold", true, false},             // necx
      {debian + "tivo.toml", "tivo", true, false},                 // nec32
      {debian + "hauppauge.toml", "hauppauge", true, true},        // rc5
      {debian + "streamzap.toml", "streamzap", true, true},        // rc-5-sz
      {debian + "rc6_mce.toml", "rc6_mce", true, true},            // rc6_mce
      {debian + "dish_network.toml", "Dish Network", false,
       false},                                        // pulse_distance
      {debian + "xbox_dvd.toml", "xbox_dvd", true, false},

      {handmade / "sony12.toml", "sony12", true, false},
      {handmade / "sony15.toml", "sony15", true, false},
      {handmade / "sony20.toml", "sony20", true, false},
      {handmade / "jvc.toml", "jvc", true, false},
      {handmade / "sanyo.toml", "sanyo", true, false},
      {handmade / "raw.toml", "learned", true, false},
  };

  // Every key of each, a few keys to a run, all runs at once.
  std::vector<KeymapRun> runs;
  for (const Sample& sample : samples) {
    const databases::Keymap keymap = databases::Keymap::Load(sample.keymap);
    const databases::Keymap::Table* table = nullptr;
    for (const databases::Keymap::Table& t : keymap.Tables())
      if (t.name == sample.table) table = &t;
    ASSERT_NE(table, nullptr) << sample.keymap << " " << sample.table;
    ASSERT_FALSE(table->keys.empty()) << sample.keymap;
    for (auto key = table->keys.begin(); key != table->keys.end();) {
      KeymapRun run;
      run.sample = &sample;
      for (int i = 0; i < 4 && key != table->keys.end(); ++i, ++key) {
        run.keys.push_back(key->first);
        run.definitions.push_back(key->second.Definition());
      }
      runs.push_back(std::move(run));
    }
  }
  for (KeymapRun& run : runs) run.Start();

  for (KeymapRun& run : runs) {
    const int our_status = EmulatedDevice::Wait(run.our_pid);
    const int their_status = EmulatedDevice::Wait(run.their_pid);
    SCOPED_TRACE(run.sample->keymap + " " + run.sample->table);
    std::string output;
    if (our_status != 0) run.ours->Run(run.OurCommand(), &output);
    ASSERT_EQ(our_status, 0) << output;
    if (their_status != 0) run.theirs->Run(run.TheirCommand(), &output);
    ASSERT_EQ(their_status, 0) << output;

    const std::vector<WriteRecord> ours = run.ours->Writes();
    const std::vector<WriteRecord> theirs = run.theirs->Writes();
    ASSERT_EQ(ours.size(), 2 * run.keys.size());
    ASSERT_EQ(theirs.size(), run.keys.size());
    for (size_t i = 0; i < run.keys.size(); ++i) {
      SCOPED_TRACE(run.keys[i]);
      const WriteRecord& first = ours[2 * i];
      const WriteRecord& again = ours[2 * i + 1];
      EXPECT_EQ(first.error, 0);
      EXPECT_EQ(again.error, 0);
      EXPECT_EQ(theirs[i].error, 0);
      if (run.sample->carrier_given) {
        EXPECT_EQ(first.carrier, theirs[i].carrier);
      }
      // A Sony press is three frames, where ir-ctl sends one.
      const std::string& definition = run.definitions[i];
      const std::string protocol = definition.substr(0, definition.find(':'));
      peers::ExpectNearPeer(
          peers::FirstFrame(first.values,
                              protocols::IsProtocolName(protocol)
                                  ? protocols::PressFrames(protocol)
                                  : 1),
          theirs[i].values, "ir-ctl");
      // The press again: with the toggle flipped (RC-5, RC-6 MCE), or
      // the same frame after the hold, in which a receiver sees the
      // button released.
      const IrSignal untoggled =
          protocols::ParseDefinition(run.definitions[i], false);
      const IrSignal toggled =
          protocols::ParseDefinition(run.definitions[i], true);
      std::vector<uint32_t> frame = toggled.durations;
      frame.pop_back();
      EXPECT_EQ(again.values, frame);
      EXPECT_EQ(!(toggled == untoggled), run.sample->toggles);
      if (!run.sample->toggles) {
        // A late wake-up only lengthens a silence; timed from when the
        // program read the clock for the write (one held up after that by
        // a busy machine starts late, which is not the program's doing).
        // A silence not made long enough is short by 100 ms or more.
        const int64_t silence =
            again.start_ns - (first.clock_read_ns + first.SignalNs());
        EXPECT_GE(silence, int64_t{untoggled.hold_micros} * 1000 - 1000000);
        EXPECT_GE(untoggled.hold_micros, 225000u);
      }
    }
  }
}

// The shipped example settings send the keymap Debian ships for the
// Media Center remote: KEY_NUMERIC_1 is scancode 0x800f0401 in RC-6 MCE.
TEST(KeymapProgram, TheExampleSettingsSendTheirKeymapsKeys) {
  const std::string keymap = std::string(kDebianKeymaps) + "/rc6_mce.toml";
  ASSERT_TRUE(std::filesystem::exists(keymap))
      << keymap << " is missing: tools/setup-debian installs it (Debian's "
      << "ir-keytable package)";
  TempFolder folder;
  const std::string capture = folder / "capture.txt";
  const std::string program = LayOutProgram(
      folder.Path(),
      WithRedRat3Name(
          ReadFile(ZAPLINE_SOURCE_DIR "/examples/linux/zapline-keymap.ini"),
          capture));
  const ProgramRun run =
      RunProgram({program, "KEY_NUMERIC_1"}, folder / "errors.txt");
  ASSERT_EQ(run.status, 0) << run.errors;
  const IrSignal expected = protocols::EncodeScancode("rc6_mce", 0x800f0401);
  std::string text = "carrier " + std::to_string(expected.carrier_hz) + "\n";
  // The run ends when a receiver has let go of the press.
  std::vector<uint32_t> durations = expected.durations;
  durations.back() = expected.hold_micros;
  for (size_t i = 0; i < durations.size(); ++i)
    text += (i % 2 ? "space " : "pulse ") + std::to_string(durations[i]) +
            "\n";
  EXPECT_EQ(ReadFile(capture), text);
}

// A keymap the program cannot use ends the run with one message naming the
// file and line, before anything is sent.
TEST(KeymapProgram, ABadKeymapEndsTheRunBeforeAnythingIsSent) {
  const std::string head = "[[protocols]]\nname = \"box\"\n";
  const struct {
    const char* name;
    std::string keymap;
    std::string message;  // after "FILE:"
  } cases[] = {
      {"malformed TOML", head + "protocol = \"nec\n", "3: not a keymap: "},
      {"an unknown protocol",
       head + "protocol = \"xmp\"\n[protocols.scancodes]\n0x1 = \"KEY_1\"\n",
       "3: table \"box\": protocol \"xmp\" cannot be sent by Zapline"},
      {"an absurd bit count",
       head + "protocol = \"pulse_distance\"\nbits = 4096\n"
              "[protocols.scancodes]\n0x1 = \"KEY_1\"\n",
       "4: table \"box\": pulse_distance parameter bits = 4096 must be 1 to "
       "64"},
      {"an absurd duration",
       head + "protocol = \"manchester\"\none_pulse = 50000000\n"
              "[protocols.scancodes]\n0x1 = \"KEY_1\"\n",
       "4: table \"box\": manchester parameter one_pulse = 50000000 must be "
       "a pulse of 1 to 500000 microseconds"},
      {"a raw value of zero",
       head + "protocol = \"raw\"\n[[protocols.raw]]\nkeycode = \"KEY_1\"\n"
              "raw = \"+9000 -4500 +0\"\n",
       "6: table \"box\": key \"KEY_1\": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectABadDatabaseToEndTheRun("remote.toml", c.keymap, "KEY_1,KEY_1",
                                  c.message);
  }
}

}  // namespace
}  // namespace zapline::ir
