// Runs of the real program stopped by a signal while they send through the
// emulated LIRC device, whose writes block for as long as their light
// lasts, as the kernel's do.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "components/program_prefix.h"
#include "ir/test_files.h"
#include "ir/transmitters/posix_io.h"
#include "testing/lirc_emulator/emulated_device.h"
#include "testing/lirc_emulator/silences.h"

namespace zapline::ir {
namespace {

using ::testing::HasSubstr;
using peers::EmulatedDevice;
using peers::WriteRecord;

std::string Repeated(const std::string& item, int count) {
  std::string list = item;
  for (int i = 1; i < count; ++i) list += "," + item;
  return list;
}

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// One run, started at once with the others and stopped `after_ms` into
// it. Its own folder, device and output file.
struct StoppedRun {
  const char* name;
  const char* signal_name;
  int signal;
  int after_ms;
  std::string buttons;
  // What the one line says was sent; %d stands for the presses on air.
  std::string says;

  std::unique_ptr<TempFolder> folder = std::make_unique<TempFolder>();
  std::unique_ptr<EmulatedDevice> device = std::make_unique<EmulatedDevice>(
      peers::CoarseTickDevice());
  int pid = -1;
  int64_t started_ns = 0, stopped_ns = 0, ended_ns = 0;
  int status = -1;
};

// SIGTERM, SIGINT and SIGHUP at moments that meet a press on air, the wait
// for the hold before the same button again, a DELAY pause, and the end
// of the list. Each run ends as a failed run: no press after the stop, the
// one on air whole, the hold of the last one waited out, exit status 1
// within a second, and one line that says what was sent.
TEST(StoppedRun, EndsAfterThePressOnAirWithOneLineAndStatusOne) {
  const std::string fives = Repeated("5", 30);
  const std::string presses = "after %d press";
  std::vector<StoppedRun> runs;
  for (int ms : {400, 550, 700})
    runs.push_back({"SIGTERM", "SIGTERM", SIGTERM, ms, fives, presses});
  runs.push_back({"SIGINT", "SIGINT", SIGINT, 550, fives, presses});
  runs.push_back({"SIGHUP", "SIGHUP", SIGHUP, 550, fives, presses});
  // Stopped in the pauses: the next button is not sent, and the pauses
  // left are not waited.
  runs.push_back({"in a DELAY", "SIGTERM", SIGTERM, 500,
                  "5," + Repeated("DELAY", 30) + ",6", "after 1 press"});
  // Stopped when every button is out: still a failed run.
  runs.push_back({"in the last DELAY", "SIGTERM", SIGTERM, 500,
                  "5," + Repeated("DELAY", 30),
                  "after every button of its list was sent"});

  const std::string database = "[Box]\n5 = nec:0x0405\n6 = nec:0x0406\n";
  for (StoppedRun& run : runs) {
    const std::string root = run.folder->Path();
    WriteFile(root + "/signals.txt", database);
    const std::string program = LayOutProgram(
        root, "[General]\nRedRat3Name=" + run.device->Path() +
                  "\nSignalDatabase=" + root + "/signals.txt" +
                  "\nDeviceName=Box\n");
    run.pid = run.device->Start(
        {"sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", program, run.buttons,
         root + "/stderr.txt"});
    run.started_ns = transmitters::MonotonicNs();
  }
  // Each run stopped at its moment and waited for by a thread of its own,
  // so that its end is seen when it comes.
  std::vector<std::thread> stoppers;
  for (StoppedRun& run : runs)
    stoppers.emplace_back([&run] {
      const int64_t at = run.started_ns + run.after_ms * int64_t{1000000};
      while (transmitters::MonotonicNs() < at)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      run.stopped_ns = transmitters::MonotonicNs();
      if (kill(run.pid, run.signal) != 0) return;
      run.status = EmulatedDevice::Wait(run.pid);
      run.ended_ns = transmitters::MonotonicNs();
    });
  for (std::thread& stopper : stoppers) stopper.join();

  for (StoppedRun& run : runs) {
    SCOPED_TRACE(std::string(run.name) + " at " +
                 std::to_string(run.after_ms) + " ms");
    const std::string output = ReadFile(run.folder->Path() + "/stderr.txt");
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_EQ(Lines(output), 1) << output;
    EXPECT_THAT(output, HasSubstr(std::string("zapline: ")));
    EXPECT_THAT(output, HasSubstr(std::string("stopped by ") + run.signal_name));
    const std::vector<WriteRecord> writes = run.device->Writes();
    ASSERT_FALSE(writes.empty());
    std::string says = run.says;
    const size_t count = says.find("%d");
    if (count != std::string::npos)
      says.replace(count, 2, std::to_string(writes.size()));
    EXPECT_THAT(output, HasSubstr(says)) << output;
    for (const WriteRecord& write : writes) {
      EXPECT_EQ(write.error, 0);
      // The press that was on air is whole: each write is one press.
      EXPECT_EQ(write.values.size(), 67u);
      // None began after the stop. A run that missed it would begin its
      // next press a frame period or a hold later; the margin is for the
      // moment between the run's look and its write.
      EXPECT_LT(write.start_ns, run.stopped_ns + 50000000)
          << "a press began after the stop";
    }
    // A second at most from the stop to the end, and the hold of the last
    // press (235 ms for NEC) waited out before it.
    EXPECT_LT(run.ended_ns - run.stopped_ns, 1000000000LL);
    const int64_t last_light =
        writes.back().start_ns + writes.back().SignalNs();
    EXPECT_GE(run.ended_ns - last_light, 200000000LL);
  }
}

// A capture stopped in a pause goes through the same end as a run that
// was not stopped: its last silence is lengthened to the hold of its last
// press, and the press after the stop is not in it.
TEST(StoppedRun, ACaptureEndsOnTheHoldOfItsLastPress) {
  TempFolder folder;
  const std::string root = folder.Path();
  WriteFile(root + "/signals.txt", "[Box]\n5 = nec:0x0405\n6 = nec:0x0406\n");
  const std::string capture = root + "/capture.txt";
  const std::string program = LayOutProgram(
      root, "[General]\nRedRat3Name=" + capture + "\nSignalDatabase=" +
                root + "/signals.txt" + "\nDeviceName=Box\n");
  EmulatedDevice unused;
  const int pid = unused.Start(
      {"sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", program,
       "5," + Repeated("DELAY", 30) + ",6", root + "/stderr.txt"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(EmulatedDevice::Wait(pid), 1);
  EXPECT_THAT(ReadFile(root + "/stderr.txt"),
              HasSubstr("stopped by SIGTERM after 1 press"));
  const std::string captured = ReadFile(capture);
  EXPECT_THAT(captured, ::testing::EndsWith("space 235000\n")) << captured;
  size_t leaders = 0;
  for (size_t at = captured.find("pulse 9008"); at != std::string::npos;
       at = captured.find("pulse 9008", at + 1))
    ++leaders;
  EXPECT_EQ(leaders, 1u) << captured;
}

// A run waiting for another run to finish with the device (up to 30 s)
// ends as soon as it is stopped, having sent nothing; the other run goes
// on undisturbed.
TEST(StoppedRun, AStopEndsTheWaitForAnotherRun) {
  TempFolder folder;
  EmulatedDevice device(peers::CoarseTickDevice());
  const std::string root = folder.Path();
  WriteFile(root + "/signals.txt", "[Box]\n5 = nec:0x0405\n");
  const std::string program = LayOutProgram(
      root, "[General]\nRedRat3Name=" + device.Path() +
                "\nSignalDatabase=" + root + "/signals.txt" +
                "\nDeviceName=Box\n");
  const int holder = device.Start({program, Repeated("5", 6)});
  // The holder has the device once its first press is on air.
  const int64_t deadline = transmitters::MonotonicNs() + 10000000000LL;
  while (device.Writes().empty() && transmitters::MonotonicNs() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(device.Writes().empty());
  const int waiter =
      device.Start({"sh", "-c", "exec \"$0\" 5 2>\"$1\"", program,
                    root + "/stderr.txt"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int64_t stopped = transmitters::MonotonicNs();
  ASSERT_EQ(kill(waiter, SIGTERM), 0);
  EXPECT_EQ(EmulatedDevice::Wait(waiter), 1);
  EXPECT_LT(transmitters::MonotonicNs() - stopped, 1000000000LL);
  const std::string output = ReadFile(root + "/stderr.txt");
  EXPECT_EQ(Lines(output), 1) << output;
  EXPECT_THAT(output, HasSubstr("stopped by SIGTERM while it waited for "
                                "another run to finish: nothing was sent"));
  EXPECT_EQ(EmulatedDevice::Wait(holder), 0);
  for (const WriteRecord& write : device.Writes())
    EXPECT_NE(write.pid, waiter) << "the stopped run sent a press";
}

}  // namespace
}  // namespace zapline::ir
