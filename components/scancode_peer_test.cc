// Scancode definitions against the tool that owns them: Debian's ir-ctl
// (v4l-utils) encodes the same PROTOCOL:SCANCODE texts with -S. Both it and
// the real program send through one emulated LIRC device, and what each
// wrote is compared: the same number of values, each within 3 % or 20 us,
// the same carrier.
//
// Where ir-ctl and the kernel disagree, the program follows the kernel's
// encoders (what ir-ctl itself puts on air on any rc-core device, where
// the kernel encodes): NEC's 9008/4504/1689 and RC-6's 2664/888 are
// within the tolerance; Sharp's bit spaces are not (ir-ctl 1.22 sends its
// bit periods, 1000 and 2000 us, as the spaces; the kernel 680 and 1680),
// so those are mapped before comparing. iMON and RC-MM have no encoder in
// ir-ctl; their frames are checked against the kernel's in
// ir/protocols/protocols_test.cc.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/protocols/protocols.h"
#include "ir/protocols/scancode.h"
#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"
#include "testing/peer_tolerance.h"

namespace zapline::ir {
namespace {

using ::testing::HasSubstr;
using peers::EmulatedDevice;
using peers::WriteRecord;

// Every protocol ir-ctl can encode, with the edges of its range and bit
// patterns (the NEC family only where ir-ctl does not re-file the
// scancode under another NEC variant, see docs/scancodes.md).
const char* const kScancodes[] = {
    "rc5:0x1e01",         "rc5:0",              "rc5:0x1f7f",
    "rc5:0x40",           "rc5:0x1555",         "rc5x_20:0x1e0101",
    "rc5x_20:0",          "rc5x_20:0x1f7f3f",   "rc5x_20:0xa552a",
    "rc5_sz:0x2e01",      "rc5_sz:0",           "rc5_sz:0x2fff",
    "jvc:0x1234",         "jvc:0",              "jvc:0xffff",
    "jvc:0xa55a",         "sony12:0x10001",     "sony12:0",
    "sony12:0x1f007f",    "sony15:0x800001",    "sony15:0",
    "sony15:0xff007f",    "sony20:0x10801",     "sony20:0",
    "sony20:0x1fff7f",    "nec:0x0401",         "nec:0",
    "nec:0xffff",         "nec:0xaa55",         "necx:0x123401",
    "necx:0",             "necx:0xffffff",      "nec32:0x12345678",
    "nec32:0",            "nec32:0xffffffff",   "nec32:0xa5a55a5a",
    "sanyo:0x1234ab",     "sanyo:0",            "sanyo:0x1fffff",
    "rc6_0:0x1234",       "rc6_0:0",            "rc6_0:0xffff",
    "rc6_6a_20:0x12345",  "rc6_6a_20:0",        "rc6_6a_20:0xfffff",
    "rc6_6a_24:0x123456", "rc6_6a_24:0xffffff", "rc6_6a_32:0x12345678",
    "rc6_6a_32:0",        "rc6_6a_32:0xffffffff", "rc6_mce:0x800f0410",
    "rc6_mce:0x800f7fff", "sharp:0x1234",       "sharp:0",
    "sharp:0x1fff",
};

const char* const kWithoutIrCtlEncoder[] = {
    "imon:0x1234", "imon:0x7fffffff", "rc_mm_12:0x123", "rc_mm_24:0",
    "rc_mm_32:0xffffffff"};

// ir-ctl's Sharp bit spaces as the kernel sends them.
std::vector<uint32_t> AsTheKernelSendsIt(const std::string& text,
                                         std::vector<uint32_t> values) {
  if (text.rfind("sharp:", 0) != 0) return values;
  for (size_t i = 1; i < values.size(); i += 2) {
    if (values[i] == 1000) values[i] = 680;
    if (values[i] == 2000) values[i] = 1680;
  }
  return values;
}

class ScancodePeer : public ::testing::Test {
 protected:
  ScancodePeer() {
    LayOutProgram(folder_.Path());
  }

  // What ir-ctl -S writes for each text, one write each.
  std::vector<WriteRecord> IrCtlWrites(const std::vector<std::string>& texts) {
    std::vector<std::string> argv = {"ir-ctl", "-d", device_.Path(), "-g",
                                     "1000"};
    for (const std::string& text : texts) {
      argv.push_back("-S");
      argv.push_back(text);
    }
    device_.ClearLog();
    std::string output;
    EXPECT_EQ(device_.Run(argv, &output), 0) << output;
    EXPECT_EQ(output.find("warning"), std::string::npos) << output;
    return device_.Writes();
  }

  // What the program writes when each text is a button of its own.
  std::vector<WriteRecord> ProgramWrites(
      const std::vector<std::string>& texts) {
    std::string settings = "[General]\nPort=9\n[Buttons]\n";
    std::string buttons;
    for (size_t i = 0; i < texts.size(); ++i) {
      settings += "B" + std::to_string(i) + "=" + texts[i] + "\n";
      buttons += (i ? ",B" : "B") + std::to_string(i);
    }
    WriteFile(folder_ / "bin/zapline.ini", settings);
    device_.ClearLog();
    std::string output;
    EXPECT_EQ(device_.Run({program_, buttons}, &output), 0) << output;
    EXPECT_EQ(output, "");
    return device_.Writes();
  }

  EmulatedDevice device_;
  TempFolder folder_;
  const std::string program_ = folder_ / "bin/zapline";
};

// How long a receiver holds a button without a toggle after its last
// frame: the kernel's repeat period for the protocol plus the receiver's
// timeout (125 ms); 0 for a protocol whose presses toggle.
uint32_t HoldMicros(const std::string& text) {
  const std::string protocol = text.substr(0, text.find(':'));
  for (const char* toggling : {"rc5", "rc5x_20", "rc5_sz", "rc6_0"})
    if (protocol == toggling) return 0;
  if ((protocol == "rc6_mce" || protocol == "rc6_6a_32") &&
      std::stoul(text.substr(text.find(':') + 1), nullptr, 0) >> 16 == 0x800f)
    return 0;
  if (protocol.rfind("nec", 0) == 0) return 110000 + 125000;
  if (protocol.rfind("sony", 0) == 0) return 100000 + 125000;
  if (protocol == "jvc" || protocol == "sanyo" || protocol == "sharp")
    return 125000 + 125000;
  return 114000 + 125000;
}

// Each text pressed twice in a row, "A,A": the first press is the one
// ir-ctl sends; the second is a new press to a receiver too, by its
// toggle where the protocol has one (the same frame otherwise), and by
// the silence before it where not.
TEST_F(ScancodePeer, TheProgramSendsWhatIrCtlSendsAndAPressAgainIsNew) {
  const std::vector<std::string> texts(std::begin(kScancodes),
                                       std::end(kScancodes));
  const std::vector<WriteRecord> theirs = IrCtlWrites(texts);
  ASSERT_EQ(theirs.size(), texts.size());

  // A few texts to a run, all runs at once: the silences take their time.
  struct Run {
    std::vector<std::string> texts;
    std::unique_ptr<TempFolder> folder = std::make_unique<TempFolder>();
    std::unique_ptr<EmulatedDevice> device =
        std::make_unique<EmulatedDevice>();
    int pid = -1;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < texts.size(); i += 6) {
    Run run;
    run.texts.assign(texts.begin() + i,
                     texts.begin() + std::min(i + 6, texts.size()));
    std::string settings = "[General]\nPort=9\n[Buttons]\n";
    std::string buttons;
    for (size_t t = 0; t < run.texts.size(); ++t) {
      const std::string name = "B" + std::to_string(t);
      settings += name + "=" + run.texts[t] + "\n";
      buttons += (t ? "," : "") + name + "," + name;
    }
    run.pid = run.device->Start(
        {LayOutProgram(run.folder->Path(), settings), buttons});
    runs.push_back(std::move(run));
  }
  size_t at = 0;
  for (Run& run : runs) {
    ASSERT_EQ(EmulatedDevice::Wait(run.pid), 0);
    const std::vector<WriteRecord> ours = run.device->Writes();
    ASSERT_EQ(ours.size(), 2 * run.texts.size()) << "one write per press";
    for (size_t t = 0; t < run.texts.size(); ++t, ++at) {
      const std::string& text = run.texts[t];
      SCOPED_TRACE(text);
      const WriteRecord& first = ours[2 * t];
      const WriteRecord& again = ours[2 * t + 1];
      EXPECT_EQ(theirs[at].error, 0);
      EXPECT_EQ(first.error, 0);
      EXPECT_EQ(again.error, 0);
      // ir-ctl writes one frame and no silence after it: it ends on a
      // pulse. The program's silence after the press is slept, not
      // written.
      EXPECT_EQ(theirs[at].values.size() % 2, 1u);
      EXPECT_EQ(first.carrier, theirs[at].carrier);
      EXPECT_EQ(again.carrier, theirs[at].carrier);
      // Neither sets a duty cycle: a scancode names none.
      EXPECT_EQ(first.duty_cycle, theirs[at].duty_cycle);
      // A Sony press is three frames, where ir-ctl sends one.
      peers::ExpectNearPeer(
          peers::FirstFrame(first.values,
                              protocols::PressFrames(
                                  text.substr(0, text.find(':')))),
          AsTheKernelSendsIt(text, theirs[at].values), "ir-ctl");
      // The first of the two is an even-numbered press of the run (from
      // 0): an untoggled one.
      std::vector<uint32_t> encoded =
          protocols::ParseScancode(text, false).durations;
      encoded.pop_back();
      EXPECT_EQ(first.values, encoded);
      const uint32_t hold = HoldMicros(text);
      if (hold == 0) {
        std::vector<uint32_t> toggled =
            protocols::ParseScancode(text, true).durations;
        toggled.pop_back();
        EXPECT_EQ(again.values, toggled);
        EXPECT_NE(again.values, first.values) << "the toggle is flipped";
      } else {
        EXPECT_EQ(again.values, first.values);
        // A late wake-up only lengthens a silence; timed from when the
        // program read the clock for the write (one held up after that by
        // a busy machine starts late, which is not the program's doing).
        // A silence not made long enough is short by 100 ms or more.
        const int64_t silence =
            again.start_ns - (first.clock_read_ns + first.SignalNs());
        EXPECT_GE(silence, int64_t{hold} * 1000 - 1000000);
      }
    }
  }
}

TEST_F(ScancodePeer, ProtocolsIrCtlCannotEncodeStillGoOut) {
  for (const char* text : kWithoutIrCtlEncoder) {
    SCOPED_TRACE(text);
    std::string output;
    device_.ClearLog();
    EXPECT_EQ(device_.Run({"ir-ctl", "-d", device_.Path(), "-S", text},
                          &output),
              69);
    EXPECT_THAT(output, HasSubstr("no encoder available"));
    EXPECT_TRUE(device_.Writes().empty());
  }
  const std::vector<std::string> texts(std::begin(kWithoutIrCtlEncoder),
                                       std::end(kWithoutIrCtlEncoder));
  const std::vector<WriteRecord> ours = ProgramWrites(texts);
  ASSERT_EQ(ours.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const IrSignal signal = protocols::ParseScancode(texts[i]);
    std::vector<uint32_t> frame = signal.durations;
    frame.pop_back();
    EXPECT_EQ(ours[i].values, frame);
    EXPECT_EQ(ours[i].carrier, signal.carrier_hz);
  }
}

// ir-ctl -S files some scancodes under another variant first, with a
// warning. Where that keeps the frame (a necx scancode whose address
// bytes are complements is the nec scancode of the same bytes) both send
// the same. Where it does not, the program sends the frame the scancode
// names in its own protocol, the one the kernel's decoder reads back
// into that same scancode (docs/scancodes.md).
TEST_F(ScancodePeer, ScancodesIrCtlFilesUnderAnotherVariant) {
  const struct {
    const char* text;
    const char* warning;
    bool same_frame;
  } cases[] = {
      {"necx:0x12ed01", "will be decoded as `nec:0x1201'", true},
      {"nec32:0x123401", "will be decoded as `necx:0x123401'", false},
      {"rc6_mce:0x800f8410", "will be decoded as `rc6_mce:0x800f0410'",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    device_.ClearLog();
    std::string output;
    ASSERT_EQ(device_.Run({"ir-ctl", "-d", device_.Path(), "-S", c.text},
                          &output),
              0);
    EXPECT_THAT(output, HasSubstr(c.warning));
    const std::vector<WriteRecord> theirs = device_.Writes();
    const std::vector<WriteRecord> ours = ProgramWrites({c.text});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].carrier, theirs[0].carrier);
    if (c.same_frame) {
      peers::ExpectNearPeer(ours[0].values, theirs[0].values, "ir-ctl");
    } else {
      ASSERT_EQ(ours[0].values.size(), theirs[0].values.size());
      EXPECT_NE(ours[0].values, theirs[0].values);
    }
    std::vector<uint32_t> encoded = protocols::ParseScancode(c.text).durations;
    encoded.pop_back();
    EXPECT_EQ(ours[0].values, encoded);
  }
}

// A scancode out of range is refused before anything is sent, where
// ir-ctl drops the extra bits with a warning.
TEST_F(ScancodePeer, AScancodeOutOfRangeSendsNothing) {
  WriteFile(folder_ / "bin/zapline.ini",
            "[General]\nPort=9\n[Buttons]\n1=nec:0x0401\n2=rc5:0x80\n");
  std::string output;
  EXPECT_EQ(device_.Run({program_, "2,1"}, &output), 1);
  EXPECT_THAT(output, HasSubstr("rc5 scancodes use only the bits 0x1f7f"));
  EXPECT_TRUE(device_.Writes().empty());
}

}  // namespace
}  // namespace zapline::ir
