// Our transmitter against the emulated device (testing/lirc_emulator),
// which answers as the kernel does: what reaches the device, with which
// settings, and when.

#include <grp.h>
#include <gtest/gtest.h>
#include <linux/lirc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ir/definition.h"
#include "ir/transmitters/lirc_writes.h"
#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"
#include "testing/lirc_emulator/silences.h"

namespace zapline::ir::transmitters {
namespace {

using peers::DeviceBehaviour;
using peers::EmulatedDevice;
using peers::Silences;
using peers::WriteRecord;

// Sends the presses through our transmitter in a process of its own.
int Send(const EmulatedDevice& device, const std::vector<std::string>& options,
         const std::vector<std::string>& presses, std::string* output) {
  std::vector<std::string> argv = {ZAPLINE_LIRC_SEND};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(device.Path());
  argv.insert(argv.end(), presses.begin(), presses.end());
  return device.Run(argv, output);
}

std::vector<WriteRecord> Accepted(const EmulatedDevice& device) {
  std::vector<WriteRecord> accepted;
  for (const WriteRecord& write : device.Writes())
    if (write.error == 0) accepted.push_back(write);
  return accepted;
}

// The accepted writes put the presses on air as defined: the same pulses
// and spaces in order, each write within the device's count, the silences
// between writes added to `silences` when given.
void ExpectOnAir(const std::vector<WriteRecord>& writes,
                 const std::vector<IrSignal>& presses, size_t max_values,
                 Silences* silences) {
  std::vector<uint32_t> expected;
  for (const IrSignal& press : presses)
    expected.insert(expected.end(), press.durations.begin(),
                    press.durations.end());
  size_t at = 0;
  for (size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE("write " + std::to_string(i));
    const WriteRecord& write = writes[i];
    EXPECT_LE(write.values.size(), max_values);
    ASSERT_LE(at + write.values.size(), expected.size());
    const auto begin = expected.begin() + at;
    EXPECT_EQ(write.values,
              std::vector<uint32_t>(begin, begin + write.values.size()));
    at += write.values.size();
    ASSERT_LT(at, expected.size());
    const uint32_t space = expected[at++];
    if (silences && i + 1 < writes.size())
      silences->Add(write, writes[i + 1], space);
  }
  EXPECT_EQ(at, expected.size());
}

// The kernel's device with one thing changed.
template <typename Change>
DeviceBehaviour With(Change change) {
  DeviceBehaviour behaviour;
  change(behaviour);
  return behaviour;
}

const DeviceBehaviour kOldKernel = With(
    [](DeviceBehaviour& b) { b.max_values = kOldKernelMaxValuesPerWrite; });

// One NEC-like frame: leader, 32 bits, stop bit, then `gap`.
std::string Frame(uint32_t gap) {
  std::string text = "+9000 -4500";
  for (int bit = 0; bit < 32; ++bit)
    text += bit % 3 ? " +560 -560" : " +560 -1690";
  return text + " +560 -" + std::to_string(gap);
}

struct Behaviour {
  const char* what;
  DeviceBehaviour device;
};

const Behaviour kBehaviours[] = {
    {"a kernel of 5.3 or later", DeviceBehaviour()},
    {"a kernel before 5.3: 255 values a write", kOldKernel},
    {"set-up answered with the value set",
     With([](DeviceBehaviour& b) { b.positive_setup_answers = true; })},
    {"a write-only grant",
     With([](DeviceBehaviour& b) { b.write_only = true; })},
    {"a transmitter that sets nothing",
     With([](DeviceBehaviour& b) { b.features = LIRC_CAN_SEND_PULSE; })},
};

std::vector<std::string> Definitions() {
  std::string repeated = Frame(40000);  // then repeat codes: 760 ms
  for (int i = 0; i < 6; ++i) repeated += " +9000 -2250 +560 -96000";
  std::string frames;  // 340 values in 540 ms
  for (int i = 0; i < 5; ++i) frames += " " + Frame(40000);
  return {
      "0000 006D 0002 0000 0156 00AB 0015 05E8",
      "carrier 36000 duty_cycle 33 +2400 -600 +1200 -600 +600 -25000",
      repeated,
      frames,
      "carrier 40000 +500 -300000 +500 -1000",
  };
}

TEST(LircSending, PutsEveryPressOnAirAsDefinedOnEveryKindOfDevice) {
  const std::vector<std::string> definitions = Definitions();
  std::vector<IrSignal> presses;
  for (const std::string& text : definitions)
    presses.push_back(ParseRecording(text));
  Silences silences(peers::CoarseTickDevice());
  for (const Behaviour& behaviour : kBehaviours) {
    SCOPED_TRACE(behaviour.what);
    EmulatedDevice device(peers::CoarseTickDevice(behaviour.device));
    std::string output;
    ASSERT_EQ(Send(device, {}, definitions, &output), 0) << output;
    EXPECT_EQ(output, "");
    const std::vector<WriteRecord> writes = Accepted(device);
    ExpectOnAir(writes, presses, behaviour.device.max_values, &silences);

    // Each write with its press's carrier where the device can set one;
    // the duty cycle only where the definition gives one, and then it
    // stays the device's.
    const bool sets = behaviour.device.features & LIRC_CAN_SET_SEND_CARRIER;
    size_t press = 0, left = presses[0].durations.size();
    uint32_t duty = 50;
    for (const WriteRecord& write : writes) {
      if (sets && presses[press].duty_cycle_percent)
        duty = presses[press].duty_cycle_percent;
      EXPECT_EQ(write.carrier, sets ? presses[press].carrier_hz : 38000u);
      EXPECT_EQ(write.duty_cycle, duty);
      EXPECT_EQ(write.mask, 3u);  // the device's own: both emitters
      left -= write.values.size() + 1;
      if (left == 0 && ++press < presses.size())
        left = presses[press].durations.size();
    }
    // The old kernel refused one longer write, once: 255 for the rest.
    const size_t refused = device.Writes().size() - writes.size();
    EXPECT_EQ(refused, behaviour.device.max_values == 255 ? 1u : 0u);
  }
  silences.Expect();
}

// What the user set with ir-ctl stays where the definition says nothing,
// and what a run sets stays after it.
TEST(LircSending, LeavesTheDeviceAsTheUserSetIt) {
  EmulatedDevice device;
  TempFolder folder;
  WriteFile(folder / "press.txt", "pulse 500\n");
  std::string output;
  ASSERT_EQ(device.Run({"ir-ctl", "-d", device.Path(), "-c", "56000", "-D",
                        "40", "-e", "2", "--send", folder / "press.txt"},
                       &output),
            0)
      << output;
  ASSERT_EQ(Send(device, {}, {"carrier 36000 +9000 -4500 +560 -40000"},
                 &output),
            0)
      << output;
  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].carrier, 36000u);
  EXPECT_EQ(writes[1].duty_cycle, 40u);
  EXPECT_EQ(writes[1].mask, 2u);
  uint32_t carrier, duty, mask;
  device.Settings(&carrier, &duty, &mask);
  EXPECT_EQ(carrier, 36000u);
  EXPECT_EQ(duty, 40u);
  EXPECT_EQ(mask, 2u);

  // A run that chooses emitters (a RedRat2 port opened with a mask)
  // changes them for good.
  ASSERT_EQ(Send(device, {"--emitters", "1"}, {"+9000 -4500 +560 -40000"},
                 &output),
            0)
      << output;
  EXPECT_EQ(device.Writes().back().mask, 1u);
  device.Settings(&carrier, &duty, &mask);
  EXPECT_EQ(mask, 1u);
}

std::string GroupOfFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "?";
  const group* entry = getgrgid(info.st_gid);
  return entry ? entry->gr_name : std::to_string(info.st_gid);
}

// Refusals with their reasons, and nothing sent: not even a piece of the
// press, since a press is checked whole before its first write.
TEST(LircSending, RefusesWithTheReasonAndSendsNothing) {
  DeviceBehaviour no_access;
  no_access.open_error = EACCES;
  DeviceBehaviour receiver;
  receiver.features = LIRC_CAN_REC_MODE2;
  std::string uncuttable;  // 616 ms of 560 us marks and spaces
  for (int i = 0; i < 550; ++i) uncuttable += " +560 -560";
  std::string many_short;  // 301 values in 170 ms: one write on new kernels
  for (int i = 0; i < 150; ++i) many_short += " +560 -560";
  many_short += " +560 -40000";
  const std::string nec = Frame(40000);

  struct Case {
    const char* what;
    DeviceBehaviour device;
    std::vector<std::string> options;
    std::string press;
    std::string message;  // {path}, {group}: filled in
  };
  const Case cases[] = {
      {"no permission", no_access, {}, nec,
       "no permission to use {path}: it belongs to group \"{group}\""},
      {"a receiver", receiver, {}, nec,
       "{path} cannot send IR (it is a receiver only): choose a device with a "
       "transmitter; \"ir-ctl -f -d DEVICE\" says \"Device can send raw IR\" "
       "for one"},
      {"one present and one absent emitter", DeviceBehaviour(),
       {"--emitters", "5"}, nec,
       "{path} has 2 emitters, but the mask 5 names emitter 3, which it does "
       "not have: use a mask of 1 to 3 (1 = the first emitter)"},
      {"only absent emitters", DeviceBehaviour(), {"--emitters", "12"}, nec,
       "{path} has 2 emitters, but the mask 12 names emitters 3 and 4, which "
       "it does not have: use a mask of 1 to 3 (1 = the first emitter)"},
      // A mask of 0 would be taken, and leave the device silent for this
      // run and every later one.
      {"emitter choice 0", DeviceBehaviour(), {"--emitters", "0"}, nec,
       "emitter choice 0 for {path} is neither -1 (the emitters as they are) "
       "nor a mask of emitters (1 = the first)"},
      {"nowhere to cut", DeviceBehaviour(), {}, uncuttable,
       "the signal cannot be cut into LIRC writes: from 0 ms on, as far as "
       "one write reaches (1023 values, 500 ms), it has no space of 10 ms or "
       "more to cut at"},
      {"nowhere to cut on an old kernel", kOldKernel, {}, many_short,
       "{path} takes at most 255 values per write (a kernel before 5.3), and "
       "the signal cannot be cut into LIRC writes: from 0 ms on, as far as "
       "one write reaches (255 values, 500 ms), it has no space of 10 ms or "
       "more to cut at"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmulatedDevice device(c.device);
    std::string expected = c.message;
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{path}", device.Path()},
          {"{group}", GroupOfFile(device.Folder() + "/device")}}) {
      for (size_t at; (at = expected.find(key)) != std::string::npos;)
        expected.replace(at, key.size(), value);
    }
    std::string output;
    EXPECT_EQ(Send(device, c.options, {c.press}, &output), 1);
    EXPECT_EQ(output.compare(0, expected.size(), expected), 0)
        << output << "\nexpected to begin with\n" << expected;
    EXPECT_EQ(Accepted(device).size(), 0u);
    uint32_t carrier, duty, mask;
    device.Settings(&carrier, &duty, &mask);
    EXPECT_EQ(mask, 3u);
  }
}

// A press as long as one write may be, with no space to cut at, goes out
// in that one write: 1023 values; on a kernel before 5.3, after the one
// longer write it refuses, pieces of exactly 255.
TEST(LircSending, AWriteOfExactlyTheKernelsCountGoesOutWhole) {
  std::string whole;  // 1023 values of 100 us and a final gap
  for (int i = 0; i < 511; ++i) whole += " +100 -100";
  whole += " +100 -40000";
  std::string halves;  // 255 values, a 40 ms space, 255 values
  for (int half = 0; half < 2; ++half) {
    for (int i = 0; i < 127; ++i) halves += " +100 -100";
    halves += " +100 -40000";
  }
  const struct {
    const char* what;
    DeviceBehaviour device;
    std::string press;
    std::vector<size_t> counts;  // of the accepted writes
  } cases[] = {
      {"a kernel of 5.3 or later", DeviceBehaviour(), whole, {1023}},
      {"a kernel before 5.3", kOldKernel, halves, {255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EmulatedDevice device(c.device);
    std::string output;
    ASSERT_EQ(Send(device, {}, {c.press}, &output), 0) << output;
    const std::vector<WriteRecord> writes = Accepted(device);
    std::vector<size_t> counts;
    for (const WriteRecord& write : writes)
      counts.push_back(write.values.size());
    EXPECT_EQ(counts, c.counts);
    ExpectOnAir(writes, {ParseRecording(c.press)}, c.device.max_values,
                nullptr);
  }
}

// Set-up while another program transmits: a driver that answers EBUSY
// meanwhile is asked again until it has finished, for a while.
TEST(LircSending, WaitsForADeviceBusyTransmittingForAWhile) {
  DeviceBehaviour busy;
  busy.busy_while_sending = true;
  EmulatedDevice device(busy);
  const std::string press = "+9000 -4500 +560 -40000";

  device.StartTransmitting();
  const int run = device.Start({ZAPLINE_LIRC_SEND, device.Path(), press});
  usleep(300000);
  device.StopTransmitting();
  EXPECT_EQ(EmulatedDevice::Wait(run), 0);
  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].values, (std::vector<uint32_t>{9000, 4500, 560}));

  device.ClearLog();
  device.StartTransmitting();
  std::string output;
  EXPECT_EQ(Send(device, {}, {press}, &output), 1);
  EXPECT_EQ(output, device.Path() +
                        " stayed busy transmitting for 2 s (another "
                        "program, such as ir-ctl or lircd, is sending "
                        "through it), so its carrier could not be set: try "
                        "again when it has finished\n");
  EXPECT_EQ(device.Writes().size(), 0u);
}

// Runs started together take turns: each run's writes are one block, the
// first run's silences unbroken; a run that cannot wait long enough says
// so.
TEST(LircSending, OneRunAtATimePerDevice) {
  EmulatedDevice device;
  const std::string press = "+9000 -4500 +560 -300000";
  std::vector<int> runs;
  for (int i = 0; i < 3; ++i)
    runs.push_back(device.Start(
        {ZAPLINE_LIRC_SEND, device.Path(), press, press, press}));
  // Once one of them sends, it holds the device for over half a second.
  for (int waited = 0; device.Writes().empty() && waited < 5000; ++waited)
    usleep(1000);
  std::string output;
  EXPECT_EQ(Send(device, {"--lock-wait", "100"}, {press}, &output), 1);
  EXPECT_EQ(output, device.Path() +
                        " is still in use by another run (another zapline "
                        "sending through it) after 0.1 s: wait for it to "
                        "finish and try again; \"fuser -v " + device.Path() +
                        "\" shows which process holds it\n");
  for (int run : runs) EXPECT_EQ(EmulatedDevice::Wait(run), 0);

  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 9u);
  for (size_t i = 0; i < writes.size(); i += 3) {
    SCOPED_TRACE(i);
    EXPECT_EQ(writes[i + 1].pid, writes[i].pid);
    EXPECT_EQ(writes[i + 2].pid, writes[i].pid);
    if (i > 0) {
      EXPECT_NE(writes[i].pid, writes[i - 1].pid);
      // The next run began only once the last silence was over, as the
      // run before timed it: from its clock reading before the write.
      EXPECT_GE(writes[i].start_ns, writes[i - 1].clock_read_ns +
                                        writes[i - 1].SignalNs() + 300000000);
    }
    const IrSignal signal = ParseRecording(press);
    ExpectOnAir({writes.begin() + i, writes.begin() + i + 3},
                {signal, signal, signal}, kMaxValuesPerWrite, nullptr);
  }
}

}  // namespace
}  // namespace zapline::ir::transmitters
