// LIRC remote files sent by the real program through an emulated LIRC
// device, against what Debian's irsimsend makes of the same buttons; and
// remote files the program cannot use, each ending the run with one
// message that names the file and line before anything is sent.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/ir_signal.h"
#include "ir/test_files.h"
#include "testing/peer_tolerance.h"
#include "testing/lirc_emulator/emulated_device.h"

namespace zapline::ir {
namespace {

using zapline::peers::EmulatedDevice;
using zapline::peers::WriteRecord;


// The shipped example settings with the emulated device in place of the
// capture file: a press, the same button again (its toggle bit flipped)
// and another, as irsimsend sends that list. Each write of the program is
// a run of irsimsend's values; the space irsimsend writes after it is the
// gap the program waits out between writes.
TEST(LircdProgram, TheExampleSettingsSendAShippedRemoteAsIrsimsendDoes) {
  const std::string conf = "/usr/share/lirc/remotes/mceusb/lircd.conf.mceusb";
  ASSERT_TRUE(std::filesystem::exists(conf))
      << "tools/setup-debian installs lirc-compat-remotes";
  TempFolder folder;
  EmulatedDevice device;
  LayOutProgram(
      folder.Path(),
      WithRedRat3Name(
          ReadFile(ZAPLINE_SOURCE_DIR "/examples/linux/zapline-lirc.ini"),
          device.Path()));
  std::string output;
  ASSERT_EQ(device.Run({folder / "bin/zapline", "KEY_POWER,KEY_POWER,KEY_OK"},
                       &output),
            0)
      << output;

  WriteFile(folder / "list", "KEY_POWER\nKEY_POWER\nKEY_OK\n");
  ASSERT_EQ(std::system(("cd '" + folder.Path() + "' && irsimsend -l list '" +
                         conf + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  std::istringstream lines(ReadFile(folder / "simsend.out"));
  std::vector<uint32_t> theirs;
  std::string kind;
  uint32_t value;
  while (lines >> kind >> value) theirs.push_back(value);

  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_FALSE(writes.empty());
  size_t next = 0;
  for (const WriteRecord& write : writes) {
    SCOPED_TRACE("write of " + std::to_string(write.values.size()));
    EXPECT_EQ(write.error, 0);
    EXPECT_EQ(write.carrier, 38000u);  // the file gives none: LIRC's
    EXPECT_EQ(write.duty_cycle, 50u);
    ASSERT_LE(next + write.values.size() + 1, theirs.size());
    for (size_t i = 0; i < write.values.size(); ++i)
      ASSERT_TRUE(peers::NearPeer(write.values[i], theirs[next + i]))
          << "value " << next + i + 1 << ": ours " << write.values[i]
          << ", irsimsend's " << theirs[next + i];
    next += write.values.size() + 1;  // and the gap after it
  }
  EXPECT_EQ(next, theirs.size());
}

// A shipped remote without toggle bits: a button pressed twice goes out
// the same twice, the second after the silence in which a receiver sees
// the button released (lircd would wait only the remote's gap, 108 ms
// from frame start to frame start, in which the kernel hears one held
// button).
TEST(LircdProgram, AButtonPressedAgainWithoutAToggleBitWaitsForItsRelease) {
  const std::string conf = "/usr/share/lirc/remotes/leadtek/lircd.conf.RM-0007";
  ASSERT_TRUE(std::filesystem::exists(conf))
      << "tools/setup-debian installs lirc-compat-remotes";
  TempFolder folder;
  EmulatedDevice device;
  LayOutProgram(folder.Path(), "[General]\nRedRat3Name=" + device.Path() +
                                   "\nSignalDatabase=" + conf +
                                   "\nDeviceName=RM-0007\n");
  std::string output;
  ASSERT_EQ(device.Run({folder / "bin/zapline", "KEY_POWER,KEY_POWER"},
                       &output),
            0)
      << output;
  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].values, writes[0].values);
  // A late wake-up only lengthens the silence; timed from when the
  // program read the clock for the write (one held up after that by a
  // busy machine starts late, which is not the program's doing).
  EXPECT_GE(
      writes[1].start_ns - writes[0].clock_read_ns - writes[0].SignalNs(),
      int64_t{kDefaultGapMicros} * 1000 - 1000000);
}

// "duty_cycle 0" is LIRC's way of saying none: the press goes out at its
// default, 50 %, not at what the device was left at, and the capture's
// replay command sets 50 % too.
TEST(LircdProgram, DutyCycleZeroSendsAtLircsDefault) {
  TempFolder folder;
  WriteFile(folder / "remote.conf",
            "begin remote\n  name box\n  bits 8\n  flags SPACE_ENC\n"
            "  header 9000 4500\n  one 560 1690\n  zero 560 560\n"
            "  ptrail 560\n  gap 40000\n  frequency 38000\n"
            "  duty_cycle 0\n  begin codes\n    KEY_1 0x01\n  end codes\n"
            "end remote\n");
  const std::string settings = "[General]\nSignalDatabase=" +
                               (folder / "remote.conf") +
                               "\nDeviceName=box\nRedRat3Name=";
  EmulatedDevice device;
  WriteFile(folder / "pulse.txt", "pulse 500\n");
  std::string output;
  ASSERT_EQ(device.Run({"ir-ctl", "-d", device.Path(), "-D", "40", "--send",
                        folder / "pulse.txt"},
                       &output),
            0)
      << output;
  LayOutProgram(folder / "direct", settings + device.Path() + "\n");
  ASSERT_EQ(device.Run({folder / "direct/bin/zapline", "KEY_1"}, &output), 0)
      << output;
  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].error, 0);
  EXPECT_EQ(writes[1].duty_cycle, 50u);

  LayOutProgram(folder / "captured",
                settings + (folder / "capture.txt") + "\n");
  ASSERT_EQ(device.Run({folder / "captured/bin/zapline", "KEY_1"}, &output),
            0)
      << output;
  const std::string replay = ReadFile(folder / "capture-replay.sh");
  EXPECT_NE(replay.find("ir-ctl -d /dev/lirc0 -D 50 --send " +
                        (folder / "capture.txt")),
            std::string::npos)
      << replay;
}

TEST(LircdProgram, ABadRemoteFileEndsTheRunBeforeAnythingIsSent) {
  const std::string nec =
      "  bits 8\n  header 9000 4500\n  one 560 1690\n  zero 560 560\n"
      "  ptrail 560\n";
  auto remote = [](const std::string& fields, const std::string& codes) {
    return "begin remote\n  name box\n" + fields + "  begin codes\n" + codes +
           "  end codes\nend remote\n";
  };
  const struct {
    const char* name;
    std::string conf;
    std::string message;  // after "FILE:"
  } cases[] = {
      {"no end remote", "begin remote\n  name box\n" + nec,
       "7: the file ends inside remote \"box\" (line 1): \"end remote\" is "
       "missing"},
      {"an absurd bit count", remote("  bits 4096\n", "    KEY_1 0x1\n"),
       "3: \"bits\" 4096 is more than 64, the most that can be sent"},
      {"an absurd duration",
       remote(nec + "  gap 100000\n  repeat 50000000 2250\n",
              "    KEY_1 0x1\n"),
       "9: \"repeat\": a pulse of 50000000 microseconds is longer than the "
       "500000"},
      {"a remote for hardware decoders (no timings)",
       remote("  bits 8\n  one 0 0\n  zero 0 0\n  gap 100000\n",
              "    KEY_1 0x1\n"),
       "1: remote \"box\" has no timings"},
      // lircd refuses it too, and sends the remote's other buttons.
      {"a button too long for its CONST_LENGTH gap",
       remote(nec + "  flags SPACE_ENC|CONST_LENGTH\n  gap 30000\n",
              "    KEY_1 0xFF\n    KEY_2 0x00\n"),
       "11: button \"KEY_1\" of remote \"box\" lasts "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectABadDatabaseToEndTheRun("remote.conf", c.conf, "KEY_1,KEY_2",
                                  c.message);
  }
}

}  // namespace
}  // namespace zapline::ir
