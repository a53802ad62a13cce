#include "ir/transmitters/capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ir/definition.h"
#include "ir/test_files.h"
#include "ir/transmitters/capture_run.h"
#include "testing/lirc_emulator/emulated_device.h"
#include "testing/lirc_emulator/silences.h"

namespace zapline::ir::transmitters {
namespace {

TEST(CaptureFileName, NumbersTheFilesBeforeTheirExtension) {
  struct Case {
    const char* path;
    size_t number;
    const char* name;
  };
  const Case cases[] = {
      {"/tmp/cap.txt", 1, "/tmp/cap.txt"},
      {"/tmp/cap.txt", 2, "/tmp/cap-2.txt"},
      {"/tmp/cap.ir.txt", 12, "/tmp/cap.ir-12.txt"},
      {"/tmp/cap", 3, "/tmp/cap-3"},
      {"/tmp/.cap", 2, "/tmp/.cap-2"},
      {"/tmp/v1.2/cap", 2, "/tmp/v1.2/cap-2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaptureFileName(c.path, c.number), c.name) << c.path;
  EXPECT_EQ(ReplayFileName("/tmp/cap.txt"), "/tmp/cap-replay.sh");
  EXPECT_EQ(ReplayFileName("/tmp/v1.2/cap"), "/tmp/v1.2/cap-replay.sh");
}

// The device the replay script names, emulated as a kernel with a coarse
// tick, where ir-ctl's writes return latest.
peers::DeviceBehaviour ReplayDevice() {
  peers::DeviceBehaviour behaviour = peers::CoarseTickDevice();
  behaviour.path = kReplayDevice;
  return behaviour;
}

class CaptureFile : public ::testing::Test {
 protected:
  std::string File(size_t number) const {
    return CaptureFileName(path_, number);
  }
  // The command line the replay file ends with.
  std::string ReplayLine() const {
    std::string text = ReadFile(ReplayFileName(path_));
    if (!text.empty()) text.pop_back();
    return text.substr(text.rfind('\n') + 1);
  }

  TempFolder folder_;
  const std::string path_ = folder_ / "capture.txt";
};

TEST_F(CaptureFile, AppendsThePressesOfEveryRunWhileOneIrCtlWriteHoldsThem) {
  {
    CaptureTransmitter capture(path_);
    EXPECT_EQ(ReadFile(path_), "");  // made at once, so its errors show early
    capture.Send(ParseRecording("+9000 -4500 +560 -40000"));
    capture.Send(ParseRecording("carrier 38000 +2000 -1000"));
  }
  // A later run goes on where the last one stopped.
  CaptureTransmitter again(path_);
  again.Send(ParseRecording("+300"));
  EXPECT_EQ(ReadFile(path_),
            "carrier 38000\n"
            "pulse 9000\nspace 4500\npulse 560\nspace 40000\n"
            "pulse 2000\nspace 1000\n"
            "pulse 300\nspace " + std::to_string(kDefaultGapMicros) + "\n");
  EXPECT_EQ(ReadFile(ReplayFileName(path_)),
            "#!/bin/sh\n"
            "# Replays on real hardware every press Zapline captured into\n"
            "# " + path_ + ", with the one ir-ctl command line below;\n"
            "# put your transmitter's device after -d.\n"
            "ir-ctl -d /dev/lirc0 --send " + path_ + "\n");
  EXPECT_EQ(again.ReplayCommand(), "ir-ctl -d /dev/lirc0 --send " + path_);
  struct stat status;
  ASSERT_EQ(stat(ReplayFileName(path_).c_str(), &status), 0);
  EXPECT_TRUE(status.st_mode & S_IXUSR);
}

// The sixth press of 114 ms would make the file's write 584 ms long, and
// another carrier cannot share a file: each begins the next file, and the
// gap between files is the longest silence that ends one.
TEST_F(CaptureFile,
       BeginsTheNextFileWhereAWriteWouldBeTooLongOrAnotherCarrier) {
  const IrSignal press = ParseRecording("+9000 -4500 +560 -100000");
  {
    CaptureTransmitter capture(path_);
    for (int i = 0; i < 6; ++i) capture.Send(press);
  }
  CaptureTransmitter capture(path_);
  capture.Send(ParseRecording("carrier 36000 +889 -889 +1778 -50000"));
  capture.Send(ParseRecording("carrier 36000 +889 -120000"));
  std::string five = "carrier 38000\n";
  for (int i = 0; i < 5; ++i)
    five += "pulse 9000\nspace 4500\npulse 560\nspace 100000\n";
  EXPECT_EQ(ReadFile(File(1)), five);
  EXPECT_EQ(ReadFile(File(2)),
            "carrier 38000\npulse 9000\nspace 4500\npulse 560\nspace 100000\n");
  EXPECT_EQ(ReadFile(File(3)),
            "carrier 36000\npulse 889\nspace 889\npulse 1778\nspace 50000\n"
            "pulse 889\nspace 120000\n");
  EXPECT_FALSE(std::filesystem::exists(File(4)));
  EXPECT_EQ(ReplayLine(), "ir-ctl -d /dev/lirc0 -g 100000 --send " + File(1) +
                              " --send " + File(2) + " --send " + File(3));
}

// A silence a receiver times out in (125 ms) ends the file even where
// the next press would fit: a receiver that takes a whole write in at once
// (rc-loopback) hears the presses of one write as one held button, so two
// presses of one button each go in a write of their own, ir-ctl's gap
// between them.
TEST_F(CaptureFile, BeginsTheNextFileAfterASilenceAReceiverTimesOutIn) {
  EXPECT_EQ(RunCapture(path_, {ParseRecording("+9000 -4500 +560 -124999"),
                               ParseRecording("+9000 -4500 +560 -235000"),
                               ParseRecording("+9000 -4500 +560 -235000")}),
            "");
  EXPECT_EQ(ReadFile(File(1)),
            "carrier 38000\npulse 9000\nspace 4500\npulse 560\nspace 124999\n"
            "pulse 9000\nspace 4500\npulse 560\nspace 235000\n");
  EXPECT_EQ(ReadFile(File(2)),
            "carrier 38000\npulse 9000\nspace 4500\npulse 560\nspace 235000\n");
  EXPECT_EQ(ReplayLine(), "ir-ctl -d /dev/lirc0 -g 235000 --send " + File(1) +
                              " --send " + File(2));
}


// A later run learns the files before the last from the replay file and
// reads only the last; files a run that ended early left beyond those the
// command names, and captures whose replay file is not as Zapline writes
// it, are read file by file. Every way ends with the same command.
TEST_F(CaptureFile, ReadsOnlyTheLastFileOfTheCommandAndWhatFollowsIt) {
  const IrSignal press = ParseRecording("+9000 -4500 +560 -200000");
  const auto run = [&](int presses) {
    CaptureTransmitter capture(path_);
    for (int i = 0; i < presses; ++i) capture.Send(press);
  };
  const auto expected = [&](size_t files) {
    std::string line = "ir-ctl -d /dev/lirc0 -g 200000";
    for (size_t n = 1; n <= files; ++n) line += " --send " + File(n);
    return line;
  };
  run(3);
  // Not read again: a file before the last, even spoilt.
  const std::string second = ReadFile(File(2));
  WriteFile(File(2), "spoilt\n");
  run(2);
  EXPECT_EQ(ReplayLine(), expected(5));
  const std::string script = ReadFile(ReplayFileName(path_));
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 5) << script;

  // A file beyond those the command names is taken up.
  WriteFile(File(6), second);
  run(1);
  EXPECT_EQ(ReplayLine(), expected(7));

  // An edited command, or none: every file is read.
  WriteFile(ReplayFileName(path_), "ir-ctl --send " + File(1) + "\n");
  EXPECT_THROW(run(1), TransmitError);
  WriteFile(File(2), second);
  run(1);
  EXPECT_EQ(ReplayLine(), expected(8));
  std::filesystem::remove(ReplayFileName(path_));
  run(1);
  EXPECT_EQ(ReplayLine(), expected(9));
}
// Files a run that was stopped part of the way left beyond those the
// script names are taken up, and the silences they and the file before
// them end on count in the gap, as if that run had named them.
TEST_F(CaptureFile, CountsTheSilencesOfFilesAStoppedRunLeftInTheGap) {
  EXPECT_EQ(RunCapture(path_, {ParseRecording("+9000 -4500 +560 -200000")}),
            "");
  EXPECT_EQ(ReplayLine(), "ir-ctl -d /dev/lirc0 --send " + path_);
  WriteFile(File(2), "carrier 38000\npulse 500\nspace 500\n");
  CaptureTransmitter capture(path_);
  capture.Send(ParseRecording("+9000 -4500 +560 -40000"));
  EXPECT_EQ(ReadFile(File(2)),
            "carrier 38000\npulse 500\nspace 500\n"
            "pulse 9000\nspace 4500\npulse 560\nspace 40000\n");
  EXPECT_EQ(ReplayLine(), "ir-ctl -d /dev/lirc0 -g 200000 --send " + path_ +
                              " --send " + File(2));
}

// A script is trusted only when it is exactly as Zapline writes it. One
// that is not (edited by hand, or planted) is not added to: the files are
// read and the script is written afresh, keeping only a duty cycle ir-ctl
// takes. A trusted one would keep its faults, as the next file's words are
// added to its end.
TEST_F(CaptureFile, TrustsOnlyAScriptExactlyAsItWritesIt) {
  const std::string header =
      "#!/bin/sh\n"
      "# Replays on real hardware every press Zapline captured into\n"
      "# " + path_ + ", with the one ir-ctl command line below;\n"
      "# put your transmitter's device after -d.\n";
  const std::string sends = " --send " + File(1) + " --send " + File(2);
  const std::string zero_two =
      " --send " + File(1) + " --send " + folder_.Path() + "/capture-02.txt";
  struct Case {
    std::string script;
    const char* duty;  // what the run's command gives
  };
  const Case cases[] = {
      {header + "ir-ctl -d /dev/lirc0 -g 200000" + zero_two + "\n", ""},
      {header + "ir-ctl -d /dev/lirc0 -g 200000 --send " + File(1) +
           " --send " + File(3) + "\n",
       ""},
      {header + "ir-ctl -d /dev/lirc0 -g 200000 --send " + File(1) +
           " --send " + File(1) + "\n",
       ""},
      {header + "ir-ctl -d /dev/lirc0 -g 0" + sends + "\n", ""},
      {header + "ir-ctl -d /dev/lirc0 -g 020000" + sends + "\n", ""},
      {header + "ir-ctl -d /dev/lirc0 -g 99999999" + sends + "\n", ""},
      {header + "ir-ctl -d /dev/lirc0 -D 150 -g 200000" + sends + "\n", ""},
      {header + "ir-ctl -d /dev/lirc0 -D 33x -g 200000" + sends + "\n", ""},
      {header + "ir-ctl -d /dev/lirc0 -D 0 -g 200000" + sends + "\n", ""},
      {header + "touch ~/owned\nir-ctl -d /dev/lirc0 -g 200000" + sends +
           "\n",
       ""},
      {header + "ir-ctl -d /dev/lirc0 -g 200000" + sends + "\n\n", ""},
      // Edited by hand: another device; its duty cycle is kept.
      {header + "ir-ctl -d /dev/lirc1 -D 40 -g 200000" + sends + "\n",
       " -D 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunCapture(path_, {ParseRecording("+9000 -4500 +560 -200000"),
                                 ParseRecording("+9000 -4500 +560 -200000")}),
              "");
    WriteFile(ReplayFileName(path_), c.script);
    EXPECT_EQ(RunCapture(path_, {ParseRecording("+9000 -4500 +560 -200000")}),
              "");
    EXPECT_EQ(ReadFile(ReplayFileName(path_)),
              header + "ir-ctl -d /dev/lirc0" + c.duty + " -g 200000" +
                  sends + " --send " + File(3) + "\n");
    for (size_t n = 1; n <= 3; ++n) std::filesystem::remove(File(n));
  }
}

// Once the hold of the run's last press is waited out, the file's last
// silence says so: a replay waits as long, and the next press, in this
// run or a later one, begins a file of its own (rc-loopback would hear
// the two in one write as a held button).
TEST_F(CaptureFile, AHoldWaitedOutLengthensTheLastSilence) {
  const IrSignal press = ParseRecording("+9000 -4500 +560 -40000");
  {
    CaptureTransmitter capture(path_);
    capture.Send(press);
    capture.KeepQuiet(235000);
    capture.Send(press);
    capture.KeepQuiet(235000);
    capture.KeepQuiet(100000);  // a shorter wait takes nothing back
  }
  CaptureTransmitter capture(path_);
  capture.Send(press);
  const std::string frame =
      "carrier 38000\npulse 9000\nspace 4500\npulse 560\n";
  EXPECT_EQ(ReadFile(File(1)), frame + "space 235000\n");
  EXPECT_EQ(ReadFile(File(2)), frame + "space 235000\n");
  EXPECT_EQ(ReadFile(File(3)), frame + "space 40000\n");
  EXPECT_EQ(ReplayLine(), "ir-ctl -d /dev/lirc0 -g 235000 --send " + File(1) +
                              " --send " + File(2) + " --send " + File(3));
}

// 600 values of 100 us: short, but two are more than one write holds.
TEST_F(CaptureFile, BeginsTheNextFileWhereAWriteWouldHoldTooManyValues) {
  std::string text;
  for (int i = 0; i < 299; ++i) text += "+100 -100 ";
  const IrSignal press = ParseRecording(text + "+100 -30000");
  CaptureTransmitter capture(path_);
  capture.Send(press);
  capture.Send(press);
  EXPECT_EQ(ParseRecording(ReadFile(File(1))), press);
  EXPECT_EQ(ParseRecording(ReadFile(File(2))), press);
  EXPECT_EQ(capture.ReplayCommand(), "ir-ctl -d /dev/lirc0 -g 30000 --send " +
                                         File(1) + " --send " + File(2));
}

// Packed up to 1022 values before the last space, so that ir-ctl reads
// every file without a warning that it holds too many.
TEST_F(CaptureFile, PacksNoMoreValuesThanIrCtlReadsWithoutAWarning) {
  std::string text;
  for (int i = 0; i < 509; ++i) text += "+100 -100 ";
  const IrSignal wide = ParseRecording(text + "+100 -30000");  // 1019 sent
  const IrSignal narrow = ParseRecording("+500 -30000");
  {
    CaptureTransmitter capture(path_);
    capture.Send(wide);
    capture.Send(narrow);  // 1021 values before the last space
    capture.Send(narrow);  // 1023 would be one too many
  }
  EXPECT_EQ(ReadFile(File(2)), "carrier 38000\npulse 500\nspace 30000\n");
  const peers::EmulatedDevice device(ReplayDevice());
  std::string output;
  ASSERT_EQ(device.Run({"sh", ReplayFileName(path_)}, &output), 0) << output;
  EXPECT_EQ(output.find("exceed"), std::string::npos) << output;
  const std::vector<peers::WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].values.size(), 1021u);
  EXPECT_EQ(writes[1].values, std::vector<uint32_t>{500});
}

// A held button: eight 67.5 ms frames 40 ms apart, 820 ms in all.
IrSignal HeldButton() {
  std::string frame = "+9000 -4500";
  for (int bit = 0; bit < 32; ++bit) frame += " +560 -560 ";
  frame += " +560 -40000 ";
  std::string held;
  for (int i = 0; i < 8; ++i) held += frame;
  return ParseRecording(held);
}

// A held button is cut at its long spaces into files ir-ctl can send; a
// press without such a space cannot be, and nothing of it is written.
TEST_F(CaptureFile, CutsALongPressAtItsLongSpacesOrRefusesIt) {
  const IrSignal press = HeldButton();
  {
    CaptureTransmitter capture(path_);
    capture.Send(press);
    std::vector<uint32_t> joined;
    for (size_t n = 1; std::filesystem::exists(File(n)); ++n) {
      const IrSignal piece = ParseRecording(ReadFile(File(n)));
      EXPECT_EQ(piece.carrier_hz, 38000u);
      joined.insert(joined.end(), piece.durations.begin(),
                    piece.durations.end());
    }
    EXPECT_EQ(joined, press.durations);
    EXPECT_TRUE(std::filesystem::exists(File(2)));
    EXPECT_NE(capture.ReplayCommand().find(" -g 40000 "), std::string::npos);
  }
  const std::string before = ReadFile(path_);
  std::string buzz;
  for (int i = 0; i < 3000; ++i) buzz += "+100 -100 ";
  CaptureTransmitter capture(path_);
  try {
    capture.Send(ParseRecording(buzz));
    ADD_FAILURE() << "accepted";
  } catch (const TransmitError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("this press is not captured into " + path_ +
                                ", since ir-ctl could not replay it either: ",
                            0),
              0u)
        << message;
  }
  EXPECT_EQ(ReadFile(path_), before);
}

// A write that fails part of the way (here the next file appears from
// elsewhere) leaves the run knowing what the files hold, so a later press
// is not packed into a file that has grown beyond what ir-ctl sends.
TEST_F(CaptureFile, KnowsWhatItWroteWhenAWriteFailsPartOfTheWay) {
  const IrSignal press = HeldButton();
  {
    CaptureTransmitter capture(path_);
    WriteFile(File(2), "");
    EXPECT_THROW(capture.Send(press), TransmitError);
    EXPECT_NE(ReadFile(path_), "");  // its first piece went into file 1
    std::filesystem::remove(File(2));
    capture.Send(press);
  }
  EXPECT_NO_THROW(CaptureTransmitter{path_});
}

TEST_F(CaptureFile, KeepsOneDutyCycleForTheCommandLine) {
  EXPECT_EQ(RunCapture(path_, {ParseRecording("+9000 -4500"),
                               ParseRecording("duty_cycle 33 +9000 -4500")}),
            "");
  EXPECT_EQ(RunCapture(path_, {ParseRecording("+9000 -4500")}), "");
  EXPECT_EQ(ReplayLine(), "ir-ctl -d /dev/lirc0 -D 33 --send " + path_);
  EXPECT_EQ(RunCapture(path_, {ParseRecording("duty_cycle 50 +9000 -4500")}),
            "the capture " + path_ +
                " holds presses at a duty cycle of 33 %, and this one is at "
                "50 %; one ir-ctl command line sets one duty cycle: capture "
                "it into another file");
  EXPECT_EQ(ReadFile(path_),
            "carrier 38000\n"
            "pulse 9000\nspace 4500\npulse 9000\nspace 4500\n"
            "pulse 9000\nspace 4500\n");
}

// Files as ir-ctl reads them, as someone may have saved or edited them.
TEST_F(CaptureFile, AppendsToAFileWithCommentsCrlfOrAnOpenLastLine) {
  struct Case {
    const char* before;
    std::string after;
  };
  const Case cases[] = {
      {"# the box in the attic\r\ncarrier 38000\r\npulse 9000\r\nspace "
       "4500\r\n",
       "# the box in the attic\r\ncarrier 38000\r\npulse 9000\r\nspace "
       "4500\r\npulse 889\r\nspace 1000\r\n"},
      {"# nothing yet\n",
       "# nothing yet\ncarrier 38000\npulse 889\nspace 1000\n"},
      {"carrier 38000\npulse 889\nspace 889",
       "carrier 38000\npulse 889\nspace 889\npulse 889\nspace 1000\n"},
      // Ends on a pulse: ir-ctl sends it as it is, and the silence after it
      // is the one a definition that ends on a pulse gets, long enough for
      // a receiver to time out in: the press goes into the next file.
      {"carrier 38000\npulse 889\n", "carrier 38000\npulse 889\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    WriteFile(path_, c.before);
    CaptureTransmitter capture(path_);
    capture.Send(IrSignal{38000, {889, 1000}});
    EXPECT_EQ(ReadFile(path_), c.after);
  }
}

TEST_F(CaptureFile, RefusesWhatItCannotAppendToAndLeavesItAsItWas) {
  std::string six = "carrier 38000\n";
  for (int i = 0; i < 6; ++i)
    six += "pulse 9000\nspace 4500\npulse 560\nspace 100000\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string foreign =
      "the capture file " + path_ + " is not one Zapline wrote (";
  const std::string advice = "): name a new file, or remove this one";
  const auto not_a_line = [&](int line, const std::string& text) {
    return path_ + ":" + std::to_string(line) + ": \"" + text +
           "\" is not a line ir-ctl --send reads (\"carrier N\", \"pulse "
           "N\", \"space N\", \"timeout N\" or a # comment), so this is not "
           "a capture file Zapline wrote: name a new file, or remove this "
           "one";
  };
  const Case cases[] = {
      {"important notes\n", not_a_line(1, "important notes")},
      {"carrier 38000\npulse 9000\nspace 4500\npulse nine\n",
       not_a_line(4, "pulse nine")},
      // Numbers and upper case are definitions, but Debian's ir-ctl
      // refuses them in a file.
      {"# mine\r\ncarrier 38000\r\n+9000 -4500\r\n",
       not_a_line(3, "+9000 -4500")},
      {"carrier 38000\nPULSE 9000\n", not_a_line(2, "PULSE 9000")},
      {"pulse 9000\nspace 4500\n",
       foreign + "it names no carrier, \"carrier N\"" + advice},
      {"carrier 38000\npulse 0\nspace 4500\n",
       foreign +
           "raw timing: value 1 (pulse 0) is a pulse of 0 microseconds: "
           "every pulse and space lasts at least 1 microsecond" +
           advice},
      // Everything in one file, as earlier versions captured it.
      {six, "the capture file " + path_ +
                " holds 23 values lasting 584.36 ms before its last space, "
                "more than ir-ctl sends from one file (1023 values, 500 ms): "
                "an older Zapline or someone else wrote it; remove it, or "
                "name a new file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(path_, c.text);
    EXPECT_EQ(RunCapture(path_), c.message);
    EXPECT_EQ(ReadFile(path_), c.text);
  }

  // A file left from an earlier capture is not taken for this one's.
  WriteFile(path_, "");
  WriteFile(File(2), "carrier 38000\npulse 500\nspace 500\n");
  EXPECT_EQ(RunCapture(path_),
            "the capture file " + path_ + " is empty, but " + File(2) +
                " is left from an earlier capture: remove " + File(2) +
                " and the others numbered after it to start afresh");

  // Nor is an empty numbered file taken for one that holds presses.
  WriteFile(path_, "carrier 38000\npulse 500\nspace 500\n");
  WriteFile(File(2), "");
  EXPECT_EQ(RunCapture(path_),
            "the capture file " + File(2) +
                " is empty, though a capture's numbered files each hold "
                "presses: remove it and the others numbered after it, or "
                "start afresh");

  // A press no transmitter could send is not captured at all.
  CaptureTransmitter capture(folder_ / "other.txt");
  EXPECT_THROW(capture.Send(IrSignal{38000, {9000, 0}}), TransmitError);
  EXPECT_EQ(ReadFile(folder_ / "other.txt"), "");
}

TEST_F(CaptureFile, IsHeldForTheWholeRunAndWaitsBoundedlyForAnother) {
  auto first = std::make_unique<CaptureTransmitter>(path_);
  first->Send(IrSignal{38000, {500, 500}});
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(RunCapture(path_, {}, std::chrono::milliseconds(200)),
            "the capture file " + path_ +
                " is still in use by another run (another zapline capturing "
                "into it) after 0.2 s: wait for it to finish and try again, "
                "or give each its own capture file");
  EXPECT_GE(std::chrono::steady_clock::now() - began,
            std::chrono::milliseconds(200));
  first.reset();
  CaptureTransmitter second(path_, std::chrono::milliseconds(200));
  second.Send(IrSignal{38000, {600, 600}});
  EXPECT_EQ(ReadFile(path_),
            "carrier 38000\npulse 500\nspace 500\npulse 600\nspace 600\n");
}

// A recorder calling its channel-change script twice: two runs capturing
// at once take turns, each whole, never interleaving their presses.
TEST_F(CaptureFile, TwoRunsStartedTogetherNeverInterleave) {
  std::vector<pid_t> runs;
  for (uint32_t pulse : {1000u, 2000u}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        CaptureTransmitter capture(path_);
        for (int i = 0; i < 6; ++i) {
          capture.Send(IrSignal{38000, {pulse, 40000}});
          usleep(20000);  // a press's time on air
        }
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    runs.push_back(pid);
  }
  for (pid_t pid : runs) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<uint32_t> pulses =
      ParseRecording(ReadFile(path_)).durations;
  ASSERT_EQ(pulses.size(), 24u);
  for (size_t i = 2; i < pulses.size(); i += 2)
    EXPECT_EQ(pulses[i] == pulses[i - 2], i != 12) << "press " << i / 2;
}

TEST_F(CaptureFile, SaysWhyItCannotBeOpened) {
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {folder_ / "missing/capture.txt",
       "cannot open the capture file " + (folder_ / "missing/capture.txt") +
           " (No such file or directory): create its folder first"},
      {folder_.Path(), "cannot open the capture file " + folder_.Path() +
                           " (Is a directory)"},
      {folder_.Path() + "/", "cannot open the capture file " +
                                 folder_.Path() + "/ (Is a directory)"},
      {"/dev/null", "the capture file /dev/null is not a plain file: name a "
                    "file to append to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RunCapture(c.path), c.message);
  }
}

// The replay script names the files for the shell whatever their names
// hold: blanks, quotes, a line break.
TEST_F(CaptureFile, ReplaysFilesWhateverTheirNames) {
  const peers::EmulatedDevice device(ReplayDevice());
  const std::string path = folder_ / "it's a $HOME\nbox `x`.txt";
  const IrSignal nec = ParseRecording("+9000 -4500 +560 -40000");
  const IrSignal rc5 = ParseRecording("carrier 36000 +889 -889 +1778 -40000");
  EXPECT_EQ(RunCapture(path, {nec, rc5}), "");
  std::string output;
  ASSERT_EQ(device.Run({"sh", ReplayFileName(path)}, &output), 0) << output;
  const std::vector<peers::WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 2u) << output;
  EXPECT_EQ(writes[0].values, (std::vector<uint32_t>{9000, 4500, 560}));
  EXPECT_EQ(writes[1].values, (std::vector<uint32_t>{889, 889, 1778}));
  EXPECT_EQ(writes[1].carrier, 36000u);
}

// Replayed with Debian's ir-ctl on an emulated /dev/lirc0, with the command
// line the capture keeps, a run puts on air what the same run sent straight
// through our LIRC transmitter does: the same pulses and spaces at the same
// carrier, the same silences between writes: ours timed from the light's
// start, ir-ctl's from a write's return, as it sleeps its gap (a wrong
// one, ir-ctl's default of 125 ms for these 40 ms silences, is off by far
// more than a late wake-up).
TEST_F(CaptureFile, ReplaysWithIrCtlAsTheRunWasSentDirectly) {
  std::string nec_one = "0000 006D 0022 0000 0156 00AB";
  std::string nec_two = "+9000 -4500";
  for (int bit = 0; bit < 32; ++bit) {
    nec_one += bit % 8 == 1 ? " 0015 0040" : " 0015 0015";
    nec_two += bit % 8 == 2 ? " +560 -1690" : " +560 -560";
  }
  nec_one += " 0015 05E8";
  nec_two += " +560 -40000";
  std::string held;  // a button held for 820 ms: eight frames
  for (int i = 0; i < 8; ++i) held += nec_two + " ";

  const peers::DeviceBehaviour behaviour = ReplayDevice();
  const peers::EmulatedDevice device(behaviour);
  peers::Silences silences(behaviour);
  struct Run {
    const char* name;
    std::vector<std::string> presses;
  };
  std::vector<Run> runs;
  for (int count : {1, 5, 6, 16}) {
    Run run{"presses", {}};
    for (int i = 0; i < count; ++i)
      run.presses.push_back(i % 2 ? nec_two : nec_one);
    runs.push_back(run);
  }
  runs.push_back({"one press of 820 ms", {held}});

  for (const Run& run : runs) {
    SCOPED_TRACE(std::to_string(run.presses.size()) + " " + run.name);
    // What goes on air: the presses one after the other, the last silence
    // not (nothing follows it).
    std::vector<uint32_t> expected;
    uint32_t carrier = 0;
    for (const std::string& press : run.presses) {
      const IrSignal signal = ParseRecording(press);
      expected.insert(expected.end(), signal.durations.begin(),
                      signal.durations.end());
      carrier = signal.carrier_hz;
    }
    expected.pop_back();

    std::vector<std::string> direct = {ZAPLINE_LIRC_SEND, device.Path()};
    direct.insert(direct.end(), run.presses.begin(), run.presses.end());
    {
      CaptureTransmitter transmitter(folder_ / "run.txt");
      for (const std::string& press : run.presses)
        transmitter.Send(ParseRecording(press));
    }
    const std::vector<std::string> replay = {
        "sh", ReplayFileName(folder_ / "run.txt")};
    for (const auto& how : {direct, replay}) {
      SCOPED_TRACE(how[0]);
      device.ClearLog();
      std::string output;
      ASSERT_EQ(device.Run(how, &output), 0) << output;
      const std::vector<peers::WriteRecord> writes = device.Writes();
      std::vector<uint32_t> on_air;
      for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].error, 0);
        EXPECT_EQ(writes[i].carrier, carrier);
        if (i > 0) {
          const size_t at = on_air.size();
          ASSERT_LT(at, expected.size());
          if (how == direct)
            silences.Add(writes[i - 1], writes[i], expected[at]);
          else
            silences.AddAfterReturn(writes[i - 1], writes[i], expected[at]);
          on_air.push_back(expected[at]);
        }
        on_air.insert(on_air.end(), writes[i].values.begin(),
                      writes[i].values.end());
      }
      EXPECT_EQ(on_air, expected);
    }
    std::filesystem::remove_all(folder_.Path());
    std::filesystem::create_directories(folder_.Path());
  }
  silences.Expect();
}

}  // namespace
}  // namespace zapline::ir::transmitters
