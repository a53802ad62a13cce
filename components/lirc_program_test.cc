// Whole runs of the real program sending through the emulated LIRC device
// (testing/lirc_emulator): RedRat3Name=/dev/lirc9 selects it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/protocols/scancode.h"
#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"
#include "testing/lirc_emulator/silences.h"

namespace zapline::ir {
namespace {

using testing::EmulatedDevice;
using testing::WriteRecord;

// The program in a prefix of its own, its settings naming the device.
class LircProgram : public ::testing::Test {
 protected:
  LircProgram() {
    LayOutProgram(folder_.Path());
    WriteFile(folder_ / "signals.txt",
              "[SkyBox]\n"
              "1 = 0000 006D 0002 0000 0156 00AB 0015 05E8\n"
              "2 = +9000 -4500 +560 -560 +560 -40000\n");
    WriteFile(folder_ / "bin/zapline.ini",
              "[General]\nRedRat3Name=" + device_.Path() +
                  "\nSignalDatabase=" + (folder_ / "signals.txt") +
                  "\nDeviceName=SkyBox\n");
  }

  static std::string Buttons(int presses) {
    std::string list;
    for (int i = 0; i < presses; ++i) list += i % 2 ? ",2" : ",1";
    return list.substr(1);
  }

  // The presses a list of Buttons() puts on air, each its own write.
  static std::vector<IrSignal> Presses(int presses) {
    const IrSignal one =
        protocols::ParseDefinition("0000 006D 0002 0000 0156 00AB 0015 05E8");
    const IrSignal two =
        protocols::ParseDefinition("+9000 -4500 +560 -560 +560 -40000");
    std::vector<IrSignal> signals;
    for (int i = 0; i < presses; ++i) signals.push_back(i % 2 ? two : one);
    return signals;
  }

  TempFolder folder_;
  EmulatedDevice device_{testing::CoarseTickDevice()};
  const std::string program_ = folder_ / "bin/zapline";
};

// 1, 5, 6 and 16 presses, beyond what one capture or one write holds:
// every press on air as defined, and every silence after it kept.
TEST_F(LircProgram, SendsEveryPressWithItsSilence) {
  testing::Silences silences(testing::CoarseTickDevice());
  for (int presses : {1, 5, 6, 16}) {
    SCOPED_TRACE(std::to_string(presses) + " presses");
    device_.ClearLog();
    std::string output;
    ASSERT_EQ(device_.Run({program_, Buttons(presses)}, &output), 0) << output;
    EXPECT_EQ(output, "");
    const std::vector<WriteRecord> writes = device_.Writes();
    const std::vector<IrSignal> signals = Presses(presses);
    ASSERT_EQ(writes.size(), signals.size());
    for (size_t i = 0; i < writes.size(); ++i) {
      std::vector<uint32_t> values = signals[i].durations;
      const uint32_t space = values.back();
      values.pop_back();
      EXPECT_EQ(writes[i].values, values);
      EXPECT_EQ(writes[i].error, 0);
      EXPECT_EQ(writes[i].carrier, signals[i].carrier_hz);
      if (i + 1 < writes.size()) silences.Add(writes[i], writes[i + 1], space);
    }
  }
  silences.Expect();
}

// A recorder calling its channel-change script twice: the runs take
// turns, the second waiting for the first, and neither is cut into.
TEST_F(LircProgram, TwoRunsStartedTogetherNeverInterleave) {
  const int first = device_.Start({program_, Buttons(6)});
  const int second = device_.Start({program_, Buttons(6)});
  EXPECT_EQ(EmulatedDevice::Wait(first), 0);
  EXPECT_EQ(EmulatedDevice::Wait(second), 0);
  const std::vector<WriteRecord> writes = device_.Writes();
  ASSERT_EQ(writes.size(), 12u);
  for (size_t i = 1; i < writes.size(); ++i)
    EXPECT_EQ(writes[i].pid == writes[i - 1].pid, i != 6) << "write " << i;
}

// What went on air, the silences between writes measured (in us): pulse,
// space, ... as the writes and the waits between them make it. A silence
// is measured as its sender times it: ours from its clock reading before
// the write (one held up after that by a busy machine starts late, which
// is not the program's doing), ir-ctl's from the write's return, after
// which it sleeps its gap.
std::vector<int64_t> OnAir(const std::vector<WriteRecord>& writes,
                           bool after_return) {
  std::vector<int64_t> on_air;
  for (size_t i = 0; i < writes.size(); ++i) {
    const WriteRecord& before = writes[i > 0 ? i - 1 : 0];
    if (i > 0)
      on_air.push_back((writes[i].start_ns -
                        (after_return
                             ? before.end_ns
                             : before.clock_read_ns + before.SignalNs())) /
                       1000);
    on_air.insert(on_air.end(), writes[i].values.begin(),
                  writes[i].values.end());
  }
  return on_air;
}

// The same button again and again, sent straight to the device and into a
// capture: both put on air the run's presses, toggles flipped from press
// to press (RC-5, RC-6 MCE) and the silence after a press of a protocol
// without one long enough for a receiver to see the button released
// (NEC); the replay (ir-ctl, one gap between its files, their longest
// silence) has no silence shorter.
TEST(CapturedRun, ReplaysThePressesOfTheRunAsSentDirectly) {
  testing::DeviceBehaviour behaviour;
  behaviour.path = "/dev/lirc0";  // the one the replay command names
  const EmulatedDevice device(behaviour);
  TempFolder folder;
  const std::vector<std::string> definitions = {
      "rc5:0x1e01", "rc5:0x1e01", "rc5:0x1e01", "nec:0x0401",
      "nec:0x0401", "rc6_mce:0x800f0410", "rc6_mce:0x800f0410"};
  WriteFile(folder / "signals.txt",
            "[Box]\nR = rc5:0x1e01\nN = nec:0x0401\nM = rc6_mce:0x800f0410\n");
  const std::string list = "R,R,R,N,N,M,M";
  auto settings = [&](const std::string& name) {
    return "[General]\nRedRat3Name=" + name + "\nSignalDatabase=" +
           (folder / "signals.txt") + "\nDeviceName=Box\n";
  };
  std::vector<int64_t> expected;
  for (size_t i = 0; i < definitions.size(); ++i) {
    const IrSignal press =
        protocols::ParseDefinition(definitions[i], i % 2 == 1);
    expected.insert(expected.end(), press.durations.begin(),
                    press.durations.end());
  }
  expected.pop_back();  // nothing follows the last silence

  const std::string program = LayOutProgram(folder.Path(),
                                            settings(device.Path()));
  std::string output;
  ASSERT_EQ(device.Run({program, list}, &output), 0) << output;
  const std::vector<int64_t> direct = OnAir(device.Writes(), false);
  const std::string capture = folder / "capture.txt";
  WriteFile(folder / "bin/zapline.ini", settings(capture));
  ASSERT_EQ(RunProgram({program, list}).status, 0);
  device.ClearLog();
  ASSERT_EQ(device.Run({"sh", folder / "capture-replay.sh"}, &output), 0)
      << output;
  const std::vector<int64_t> replay = OnAir(device.Writes(), true);

  for (const auto& [how, on_air] :
       {std::pair{"direct", direct}, std::pair{"replay", replay}}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(on_air.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      if (i % 2 == 0) {
        EXPECT_EQ(on_air[i], expected[i]) << "pulse " << i;
      } else {
        // A late wake-up only lengthens a silence.
        EXPECT_GE(on_air[i], expected[i] - 1000) << "space " << i;
      }
    }
  }
}

}  // namespace
}  // namespace zapline::ir
