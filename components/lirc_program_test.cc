// Whole runs of the real program sending through the emulated LIRC device
// (testing/lirc_emulator): RedRat3Name=/dev/lirc9 selects it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

using peers::EmulatedDevice;
using peers::WriteRecord;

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
  EmulatedDevice device_{peers::CoarseTickDevice()};
  const std::string program_ = folder_ / "bin/zapline";
};

// 1, 5, 6 and 16 presses, beyond what one capture or one write holds:
// every press on air as defined, and every silence after it kept.
TEST_F(LircProgram, SendsEveryPressWithItsSilence) {
  peers::Silences silences(peers::CoarseTickDevice());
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

// A run's presses at a receiver's pace, through both families: a press
// follows the one before after that one's own frame period or gap, unless
// it is the same frame again (no toggle told them apart: NEC, Sony, a
// recording, an RC-5 toggle come round), which waits out the hold of the
// one before (its repeat period plus 125 ms from its last pulse; a DELAY
// in between counts toward it). The run ends only when the hold of its
// last press is over, so a run right after it begins with a new press.
TEST(PacedRun, WaitsOutTheHoldOnlyBeforeTheSameFrame) {
  const std::vector<std::pair<std::string, std::string>> buttons = {
      {"A", "nec:0x0401"},
      {"B", "nec:0x0402"},
      {"R", "rc5:0x1e01"},
      {"S", "sony12:0x10001"},
      {"P", "0000 006D 0002 0000 0156 00AB 0015 05E8"},
      {"L", "+9000 -4500 +560 -560 +560 -40000"}};
  const std::string list = "A,B,A,A,DELAY,A,R,R,B,R,S,S,B,S,P,P,L,B";
  std::vector<IrSignal> presses;
  {
    bool toggle = false;
    size_t at = 0;
    while (at <= list.size()) {
      const size_t comma = std::min(list.find(',', at), list.size());
      const std::string token = list.substr(at, comma - at);
      at = comma + 1;
      if (token == "DELAY") continue;
      for (const auto& [name, definition] : buttons)
        if (name == token)
          presses.push_back(protocols::ParseDefinition(definition, toggle));
      toggle = !toggle;
    }
  }
  std::string table = "[Box]\n", lines;
  for (const auto& [name, definition] : buttons) {
    table += name + " = " + definition + "\n";
    lines += name + "=" + definition + "\n";
  }
  TempFolder folder;
  WriteFile(folder / "signals.txt", table);
  const peers::DeviceBehaviour behaviour = peers::CoarseTickDevice();
  const EmulatedDevice device(behaviour);
  const std::string families[] = {
      "[General]\nPort=9\n[Buttons]\n" + lines,
      "[General]\nRedRat3Name=" + device.Path() + "\nSignalDatabase=" +
          (folder / "signals.txt") + "\nDeviceName=Box\n"};
  peers::Silences silences(behaviour);
  for (size_t family = 0; family < 2; ++family) {
    const std::string& settings = families[family];
    SCOPED_TRACE(settings.substr(0, 20));
    device.ClearLog();
    const std::string program =
        LayOutProgram(folder / ("run" + std::to_string(family)), settings);
    std::string output;
    ASSERT_EQ(device.Run({program, list}, &output), 0) << output;
    // CLOCK_MONOTONIC, as the device's log.
    const int64_t exited =
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const std::vector<WriteRecord> writes = device.Writes();
    ASSERT_EQ(writes.size(), presses.size());
    for (size_t i = 0; i < writes.size(); ++i) {
      std::vector<uint32_t> frame = presses[i].durations;
      const uint32_t gap = frame.back();
      frame.pop_back();
      EXPECT_EQ(writes[i].values, frame) << "press " << i;
      if (i + 1 == writes.size()) {
        // Timed from the program's clock reading, so a busy machine only
        // makes it later.
        EXPECT_GE(exited - writes[i].clock_read_ns - writes[i].SignalNs(),
                  int64_t{presses[i].hold_micros} * 1000 - 1000000)
            << "the run ended inside its last press's hold";
        break;
      }
      std::vector<uint32_t> next = presses[i + 1].durations;
      next.pop_back();
      silences.Add(writes[i], writes[i + 1],
                   next == frame ? presses[i].hold_micros : gap);
    }
  }
  silences.Expect();
}

// The program started again as soon as it ended, as a channel-change
// script calls it once per digit: the second run's press, the same frame
// (each run begins with the toggle at 0), comes after the first's hold.
TEST(PacedRun, ARunRightAfterAnotherBeginsWithANewPress) {
  TempFolder folder;
  const EmulatedDevice device;
  const std::string program = LayOutProgram(
      folder.Path(), "[General]\nPort=9\n[Buttons]\nR=rc5:0x1e01\n");
  for (int run = 0; run < 2; ++run) {
    std::string output;
    ASSERT_EQ(device.Run({program, "R"}, &output), 0) << output;
  }
  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].values, writes[0].values);
  EXPECT_GE(
      writes[1].start_ns - writes[0].clock_read_ns - writes[0].SignalNs(),
      int64_t{protocols::ParseDefinition("rc5:0x1e01").hold_micros} * 1000 -
          1000000);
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
// capture, and a second run right after the first: both put on air the
// run's presses, toggles flipped from press to press (RC-5, RC-6 MCE), the
// same frame again (NEC; each run's first toggle) only after the hold of
// the one before, a run's last press's hold before the next run; the
// replay (ir-ctl, one gap between its files, their longest silence) has
// no silence shorter.
TEST(CapturedRun, ReplaysThePressesOfTheRunAsSentDirectly) {
  peers::DeviceBehaviour behaviour;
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
  const std::string second_run = "N";
  std::vector<IrSignal> presses;
  for (size_t i = 0; i < definitions.size(); ++i)
    presses.push_back(protocols::ParseDefinition(definitions[i], i % 2 == 1));
  presses.push_back(protocols::ParseDefinition("nec:0x0401"));
  std::vector<int64_t> expected;
  for (size_t i = 0; i < presses.size(); ++i) {
    std::vector<uint32_t> durations = presses[i].durations;
    const bool run_ends = i + 1 == definitions.size();
    if (run_ends || (i + 1 < presses.size() &&
                     std::equal(durations.begin(), durations.end() - 1,
                                presses[i + 1].durations.begin(),
                                presses[i + 1].durations.end() - 1)))
      durations.back() = presses[i].hold_micros;
    expected.insert(expected.end(), durations.begin(), durations.end());
  }
  expected.pop_back();  // nothing follows the last silence

  const std::string program = LayOutProgram(folder.Path(),
                                            settings(device.Path()));
  std::string output;
  ASSERT_EQ(device.Run({program, list}, &output), 0) << output;
  ASSERT_EQ(device.Run({program, second_run}, &output), 0) << output;
  const std::vector<int64_t> direct = OnAir(device.Writes(), false);
  const std::string capture = folder / "capture.txt";
  WriteFile(folder / "bin/zapline.ini", settings(capture));
  ASSERT_EQ(RunProgram({program, list}).status, 0);
  ASSERT_EQ(RunProgram({program, second_run}).status, 0);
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

// A Sony press as Sony remotes send it: one write of the same frame three
// times, each starting 45 ms after the one before, a `sony12:` scancode
// through the RedRat2 family and a keymap-style `sony15:` one alike.
TEST(SonyPress, IsThreeFramesFortyFiveMillisecondsApart) {
  for (const char* text : {"sony12:0x10001", "sony15:0xff007f"}) {
    SCOPED_TRACE(text);
    TempFolder folder;
    EmulatedDevice device;
    const std::string program = LayOutProgram(
        folder.Path(), "[General]\nPort=9\n[Buttons]\nS=" +
                           std::string(text) + "\n");
    std::string output;
    ASSERT_EQ(device.Run({program, "S"}, &output), 0) << output;
    const std::vector<WriteRecord> writes = device.Writes();
    ASSERT_EQ(writes.size(), 1u);
    const std::vector<uint32_t>& values = writes[0].values;
    ASSERT_EQ(values.size() % 3, 2u);
    const size_t frame = (values.size() + 1) / 3 - 1;
    EXPECT_EQ(values[0], 2400u) << "a Sony leader";
    uint64_t first_period = 0;
    for (size_t i = 0; i <= frame; ++i) first_period += values[i];
    EXPECT_EQ(first_period, 45000u);
    for (size_t f = 1; f < 3; ++f) {
      const auto begin = values.begin() + f * (frame + 1);
      EXPECT_EQ(std::vector<uint32_t>(begin, begin + frame),
                std::vector<uint32_t>(values.begin(), values.begin() + frame))
          << "frame " << f;
      if (f == 1) {
        uint64_t period = 0;
        for (auto it = begin; it != begin + frame + 1; ++it) period += *it;
        EXPECT_EQ(period, 45000u);
      }
    }
  }
}

}  // namespace
}  // namespace zapline::ir
