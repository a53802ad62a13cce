// Whole runs of the real program: its own executable in a prefix of its
// own (bin/zapline with zapline.ini beside it, lib/ the build's library
// and component files), finding the components through the runtime by
// class identifier, sending into a capture file.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "components/program_prefix.h"
#include "ir/test_files.h"

namespace zapline::ir {
namespace {

// `path` with every link resolved, as the program names its folder.
std::string Canonical(const std::string& path) {
  return std::filesystem::canonical(path).string();
}

class Program : public ::testing::Test {
 protected:
  Program() {
    LayOutProgram(folder_.Path());
    WriteFile(database_,
              "# digits of the box's remote\n"
              "[SkyBox]\n"
              "0 = +9000 -4500 +560 -40000\n"
              "1 = 0000 006D 0002 0000 0156 00AB 0015 05E8\n"
              "2 = +9000 -4500\n"
              "    +560 -560 +560 -40000\n");
  }

  void Settings(const std::string& text) {
    WriteFile(folder_ / "bin/zapline.ini", text);
  }

  ProgramRun Start(const std::string& buttons) {
    return RunProgram({program_, buttons}, folder_ / "errors.txt");
  }

  TempFolder folder_;
  const std::string program_ = folder_ / "bin/zapline";
  const std::string database_ = folder_ / "signals.txt";
  const std::string capture_ = folder_ / "capture.txt";
};

TEST_F(Program, SendsEveryButtonIntoTheCaptureFile) {
  Settings("[General]\nRedRat3Name=" + capture_ + "\nSignalDatabase=" +
           database_ + "\nDeviceName=SkyBox\n");
  const ProgramRun run = Start("1,0,1,DELAY,2");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
  // DELAY is a real pause of 100 ms (a lower bound only: never shorter).
  EXPECT_GE(run.took, std::chrono::milliseconds(100));
  EXPECT_EQ(ReadFile(capture_),
            "carrier 38000\n"
            "pulse 8993\nspace 4497\npulse 552\nspace 39759\n"
            "pulse 9000\nspace 4500\npulse 560\nspace 40000\n"
            "pulse 8993\nspace 4497\npulse 552\nspace 39759\n"
            "pulse 9000\nspace 4500\npulse 560\nspace 560\npulse 560\n"
            // The run ends when a receiver has let go of its last press.
            "space 250000\n");
}

TEST_F(Program, ShowsTheComponentsOwnWordsForAFailure) {
  Settings("[General]\nRedRat3Name=" + capture_ + "\nSignalDatabase=" +
           database_ + "\nDeviceName=SkyBox\n");
  ProgramRun run = Start("0,MENU,1");
  EXPECT_EQ(run.errors,
            "zapline: RedRat3 COM Exception, Error:80070057, signal \"MENU\" "
            "not found for device \"SkyBox\" in " + database_ +
                "; the nearest of its 3 signals: 0, 1, 2; sent before: 0 (1 "
                "button)\n");
  EXPECT_EQ(run.status, 1);
  // The button before it went out; the one after it did not.
  EXPECT_EQ(ReadFile(capture_),
            "carrier 38000\npulse 9000\nspace 4500\npulse 560\nspace 250000\n");
  // The pause in the wrong case is named as what it is meant to be.
  std::filesystem::remove(capture_);
  run = Start("1,delay,2");
  EXPECT_EQ(run.errors,
            "zapline: RedRat3 COM Exception, Error:80070057, signal \"delay\" "
            "not found for device \"SkyBox\" in " + database_ +
                "; the nearest of its 3 signals: 0, 1, 2; \"delay\" is not a "
                "pause: the pause is DELAY, written in capitals; sent before: "
                "1 (1 button)\n");
  EXPECT_EQ(run.status, 1);

  // A RedRat2 port that is not there: no transmitter is listed on a build
  // machine, so the port object is asked for /dev/lirc999.
  Settings("[General]\nPort=999\n[Buttons]\n1=+9000 -4500 +560\n");
  run = Start("1");
  EXPECT_EQ(run.errors,
            "zapline: RedRat2 COM Exception, Error:80070002, no IR "
            "transmitter at /dev/lirc999 (Port=999 in [General] of " +
                Canonical(folder_ / "bin") + "/zapline.ini): plug it in, "
            "or choose one of the "
            "devices /dev/lirc* (\"ir-ctl -f -d DEVICE\" shows what each can "
            "do)\n");
  EXPECT_EQ(run.status, 1);
}

// A FIFO someone planted where the run reads a file would block it for
// ever, waiting for a writer: the run refuses it at once, with one line.
TEST_F(Program, AFifoInPlaceOfAFileItReadsEndsTheRunAtOnce) {
  Settings("[General]\nRedRat3Name=" + capture_ + "\nSignalDatabase=" +
           database_ + "\nDeviceName=SkyBox\n");
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"the replay script", folder_ / "capture-replay.sh"},
      {"the signal database", database_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(c.path);
    ASSERT_EQ(mkfifo(c.path.c_str(), 0600), 0);
    const ProgramRun run = Start("1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1)
        << run.errors;
    EXPECT_NE(run.errors.find(c.path + " is not a plain file"),
              std::string::npos)
        << run.errors;
    EXPECT_LT(run.took, std::chrono::seconds(10));
    std::filesystem::remove(c.path);
  }
}

// The shipped RedRat2 example's Port=0 is the first LIRC device: the run
// opens /dev/lirc0 (not there on a build machine) rather than refusing
// the number.
TEST_F(Program, PortZeroOfTheShippedExampleIsTheFirstDevice) {
  Settings(ReadFile(ZAPLINE_SOURCE_DIR "/examples/linux/zapline-redrat2.ini"));
  const ProgramRun run = Start("1");
  EXPECT_EQ(run.errors,
            "zapline: RedRat2 COM Exception, Error:80070002, no IR "
            "transmitter at /dev/lirc0 (Port=0 in [General] of " +
                Canonical(folder_ / "bin") + "/zapline.ini): plug it in, "
            "or choose one of the "
            "devices /dev/lirc* (\"ir-ctl -f -d DEVICE\" shows what each can "
            "do)\n");
  EXPECT_EQ(run.status, 1);
}

// Whether `text` begins with a date and time, "2026-03-07 18:05:09 ".
bool BeginsWithATime(const std::string& text) {
  const std::string shape = "0000-00-00 00:00:00 ";
  if (text.size() < shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '0' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// For runs nobody watches: each failed run adds one line to the file that
// LogFile names, beside the settings file when the path is relative
// (whatever the current folder); a good run adds none. A log that cannot
// be written changes nothing but the message, which says so.
TEST_F(Program, LogFileGetsOneLinePerFailedRun) {
  const std::string settings = "[General]\nRedRat3Name=" + capture_ +
                               "\nSignalDatabase=" + database_ +
                               "\nDeviceName=SkyBox\n";
  const std::string message =
      "RedRat3 COM Exception, Error:80070057, signal \"MENU\" not found for "
      "device \"SkyBox\" in " + database_ +
      "; the nearest of its 3 signals: 0, 1, 2; nothing was sent";
  Settings(settings + "LogFile=zapline.log\n");
  const std::string log = folder_ / "bin/zapline.log";
  EXPECT_EQ(Start("1").status, 0);
  EXPECT_FALSE(std::filesystem::exists(log));
  for (int i = 0; i < 2; ++i) {
    const ProgramRun run = Start("MENU");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "zapline: " + message + "\n");
  }
  EXPECT_EQ(Start("0").status, 0);
  std::istringstream lines(ReadFile(log));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(BeginsWithATime(line)) << line;
    EXPECT_EQ(line.substr(std::min<size_t>(20, line.size())),
              "zapline: " + message);
  }
  EXPECT_EQ(count, 2);

  const std::string unwritable = folder_ / "missing/zapline.log";
  Settings(settings + "LogFile=" + unwritable + "\n");
  const ProgramRun run = Start("MENU");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "zapline: " + message +
                            " This message could not be added to the log "
                            "file \"" + unwritable + "\".\n");
}

}  // namespace
}  // namespace zapline::ir
