/*
 * Compares exact strings, so a reworded error message fails here just as a changed capture format
 * does. The first test calls CaptureText alone; the file tests go through the constructor and
 * Send, then read the file back or catch TransmitError and compare its what(). They share a
 * fixture that gives each test a path under its own TempFolder, so a test that needs existing
 * content writes it before making the transmitter.
 */
#include "ir/capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ir/definition.h"
#include "ir/test_files.h"

namespace zapline::ir {
namespace {

TEST(CaptureText, IsWhatIrCtlReads) {
  const IrSignal signal{38000, {9000, 4500, 560, 40000}};
  EXPECT_EQ(CaptureText(signal, true),
            "carrier 38000\n"
            "pulse 9000\n"
            "space 4500\n"
            "pulse 560\n"
            "space 40000\n");
  EXPECT_EQ(CaptureText(signal, false),
            "pulse 9000\nspace 4500\npulse 560\nspace 40000\n");
  // A carrier of 0 is still written when asked for, not taken as absent.
  EXPECT_EQ(CaptureText(IrSignal{0, {500, 1000}}, true),
            "carrier 0\npulse 500\nspace 1000\n");
}

class CaptureFile : public ::testing::Test {
 protected:
  // Must stay before path_, whose initialiser uses it: members are initialised in the order of
  // declaration.
  TempFolder folder_;
  const std::string path_ = folder_ / "capture.txt";
};

TEST_F(CaptureFile, NamesTheCarrierOnceAndAppendsEveryPress) {
  {
    CaptureTransmitter capture(path_);
    EXPECT_EQ(ReadFile(path_), "");  // made at once, so its errors show early
    // This press names no carrier, yet the file must say 38000 and accept the next press, which
    // does name it.
    capture.Send(ParseDefinition("+9000 -4500 +560 -40000"));
    capture.Send(ParseDefinition("carrier 38000 +2000 -1000"));
  }
  // A later run goes on where the last one stopped.
  CaptureTransmitter again(path_);
  // A lone pulse must still end in silence: the file gains "space 100000" after "pulse 300".
  again.Send(ParseDefinition("+300"));
  EXPECT_EQ(ReadFile(path_),
            "carrier 38000\n"
            "pulse 9000\nspace 4500\npulse 560\nspace 40000\n"
            "pulse 2000\nspace 1000\n"
            "pulse 300\nspace 100000\n");
}

TEST_F(CaptureFile, EndsALastLineSomeoneLeftOpen) {
  // No newline ends this text; unless Send adds one first, the file would read "space 889pulse
  // 889".
  WriteFile(path_, "carrier 36000\npulse 889\nspace 889");
  CaptureTransmitter capture(path_);
  capture.Send(IrSignal{36000, {889, 1000}});
  EXPECT_EQ(ReadFile(path_),
            "carrier 36000\npulse 889\nspace 889\npulse 889\nspace 1000\n");
}

TEST_F(CaptureFile, RefusesASecondCarrierAndLeavesTheFileAsItWas) {
  CaptureTransmitter capture(path_);
  capture.Send(IrSignal{38000, {100, 200}});
  try {
    capture.Send(IrSignal{36000, {100, 200}});
    // Reached only when Send does not throw; the failure is recorded and the test goes on to
    // compare the file.
    ADD_FAILURE() << "accepted";
  } catch (const TransmitError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the capture file " + path_ +
                  " holds presses at carrier 38000 Hz, and this one is at "
                  "36000 Hz; ir-ctl replays one carrier per file: capture "
                  "it into another file");
  }
  EXPECT_EQ(ReadFile(path_), "carrier 38000\npulse 100\nspace 200\n");
}

TEST_F(CaptureFile, RefusesToAppendToAFileItDidNotWrite) {
  WriteFile(path_, "important notes\n");
  try {
    CaptureTransmitter capture(path_);
    ADD_FAILURE() << "accepted";
  } catch (const TransmitError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the capture file " + path_ +
                  " does not begin with \"carrier N\", so it is not one "
                  "Zapline wrote: name a new file, or remove this one");
  }
  EXPECT_EQ(ReadFile(path_), "important notes\n");
}

TEST_F(CaptureFile, SaysWhyItCannotBeOpened) {
  struct Case {
    std::string path;
    std::string message;
  };
  // The first two carry the system's reason, and the missing folder a hint as well; /dev/null is
  // refused for its kind.
  const Case cases[] = {
      {folder_ / "missing/capture.txt",
       "cannot open the capture file " + (folder_ / "missing/capture.txt") +
           " (No such file or directory): create its folder first"},
      {folder_.Path(), "cannot open the capture file " + folder_.Path() +
                           " (Is a directory)"},
      {"/dev/null", "the capture file /dev/null is not a plain file: name a "
                    "file to append to"},
  };
  for (const Case& c : cases) {
    // Adds the path to a failure's message, since the cases share the lines below.
    SCOPED_TRACE(c.path);
    try {
      CaptureTransmitter capture(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const TransmitError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace zapline::ir
