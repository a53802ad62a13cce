#include "ir/databases/lircd_conf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir/databases/load_database.h"
#include "ir/definition.h"
#include "ir/protocols/scancode.h"

namespace zapline::ir::databases {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string Remote(const std::string& fields, const std::string& codes) {
  return "begin remote\n  name box\n" + fields + "  begin codes\n" + codes +
         "  end codes\nend remote\n";
}

const char kNec[] =
    "  bits 16\n  flags SPACE_ENC|CONST_LENGTH\n  header 9000 4500\n"
    "  one 560 1690\n  zero 560 560\n  ptrail 560\n  pre_data_bits 16\n"
    "  pre_data 0x20DF\n  gap 108000\n";

// What LIRC makes of the odd corners of its format.
TEST(LircdConfReader, ReadsTheFormatAsLircDoes) {
  const std::string text =
      "# a comment only in the first column\r\n"
      // Lines of several words outside a remote are passed over: header
      // comments that lost their #, as real files have them.
      "s config file was automatically generated\r\n"
      "  # an indented comment\r\n"
      "BEGIN Remote\r\n"
      "  NAME box\r\n"
      "  bits 8\r\n"
      "  flags SPACE_ENC\r\n"
      "  flags CONST_LENGTH|reverse\r\n"
      "  one 500 1500\r\n  zero 500 500\r\n  gap 50000 40000\r\n"
      "  toggle_bit 2\r\n"
      "  begin codes\r\n"
      "    ten 10\r\n"          // no prefix: decimal
      "    eight 010\r\n"       // a leading 0: octal
      "    hex 0x1F # later tokens after # are a comment\r\n"
      "    #  0x0F\r\n"         // an indented # is a button named "#"
      "    End 0x2\r\n"         // begin/end before no keyword: a button
      "    big 0x1FF\r\n"       // cut to the 8 bits
      "    TEN 0x3\r\n"         // a second "ten": the first wins
      "    chain 0x1 0x80\r\n"  // only the first code is reversed
      "  end codes\r\n"
      "end remote\r\n"
      "(330 and 332 are probably the same)\r\n";
  const std::vector<LircRemote> remotes = ParseLircRemotes(text, "f.conf");
  ASSERT_EQ(remotes.size(), 1u);
  const LircRemote& r = remotes[0];
  EXPECT_EQ(r.name, "box");
  EXPECT_EQ(r.flags, kLircSpaceEnc | kLircConstLength | kLircReverse);
  EXPECT_EQ(r.Gap(), 40000u);
  EXPECT_EQ(r.frequency, 38000u);  // LIRC's when none is given
  EXPECT_EQ(r.duty_cycle, 50u);
  EXPECT_EQ(r.toggle_bit_mask, 0x40u);  // the 2nd of 8 bits sent
  const struct {
    const char* name;
    std::vector<uint64_t> codes;  // as sent: REVERSE applied
  } buttons[] = {
      {"ten", {0x50}},  {"eight", {0x10}}, {"hex", {0xF8}},
      {"#", {0xF0}},    {"end", {0x40}},   {"big", {0xFF}},
      {"chain", {0x80, 0x80}},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    const LircButton* button = r.Find(b.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->codes, b.codes);
  }
  EXPECT_EQ(r.Find("TEN")->line, 14);
}

TEST(LircdConfReader, RefusesWhatLircRefusesOrNoTransmitterCanSend) {
  const struct {
    const char* name;
    std::string text;
    std::string message;  // after "f.conf:"
  } cases[] = {
      {"no end remote", "begin remote\n name box\n bits 8\n",
       "3: the file ends inside remote \"box\" (line 1): \"end remote\" is "
       "missing; the file may be cut short"},
      {"no end codes",
       "begin remote\n name box\n begin codes\n  A 0x1\n",
       "4: the file ends inside remote \"box\" (line 1): \"end codes\""},
      // Cut short inside its second remote, the file loads neither, as
      // lircd 0.10 loads no remote of it ("unexpected end of file"), so
      // that a run never goes on with half a file.
      {"cut short inside the second remote",
       Remote(kNec, "  A 0x1\n") + "begin remote\n name tv\n begin codes\n",
       "18: the file ends inside remote \"tv\" (line 16): \"end codes\""},
      {"cut short after the second remote's codes",
       Remote(kNec, "  A 0x1\n") +
           "begin remote\n name tv\n begin codes\n  B 0x2\n end codes\n",
       "20: the file ends inside remote \"tv\" (line 16): \"end remote\""},
      {"an indented comment among the fields",
       Remote("  # model: X\n", "  A 1\n"), "3: unknown field \"#\""},
      {"an unknown field", Remote("  colour red\n", "  A 1\n"),
       "3: unknown field \"colour\" in remote \"box\""},
      {"an unknown flag", Remote("  flags SPACE_ENC|FAST\n", "  A 1\n"),
       "3: unknown flag \"FAST\""},
      {"two protocols", Remote("  flags RC5|RC6\n", "  A 1\n"),
       "3: two protocols in one flags line"},
      {"65 bits", Remote("  bits 65\n", "  A 1\n"),
       "3: \"bits\" 65 is more than 64"},
      {"a billion pre_data bits",
       Remote("  pre_data_bits 1000000000\n", "  A 1\n"),
       "3: \"pre_data_bits\" 1000000000 is more than 64"},
      {"a pulse of 9 s", Remote("  header 9000000 4500\n", "  A 1\n"),
       "3: \"header\": a pulse of 9000000 microseconds is longer than the "
       "500000"},
      {"a gap of an hour", Remote("  gap 3600000000\n", "  A 1\n"),
       "3: \"gap\": a space of 3600000000 microseconds"},
      {"a number beyond 64 bits",
       Remote("  pre_data 0x1FFFFFFFFFFFFFFFF\n", "  A 1\n"),
       "3: \"pre_data\": \"0x1FFFFFFFFFFFFFFFF\" is not a number"},
      {"an octal number with a 9", Remote("", "  A 0009\n"),
       "4: the code of button \"A\": \"0009\" is not a number"},
      {"a negative duration", Remote("  one -1 500\n", "  A 1\n"),
       "3: \"one\": \"-1\" is not a number"},
      {"a field without its second value", Remote("  one 500\n", "  A 1\n"),
       "3: \"one\" needs two values"},
      {"a button without a code", Remote("", "  A # none\n"),
       "4: button \"A\" has no code"},
      {"a carrier of 5 Hz", Remote("  frequency 5\n", "  A 1\n"),
       "3: frequency 5 Hz is outside"},
      {"a duty cycle of 100 %", Remote("  duty_cycle 100\n", "  A 1\n"),
       "3: duty_cycle 100 is no carrier"},
      {"a toggle bit beyond the bits",
       Remote("  bits 8\n  toggle_bit 9\n", "  A 1\n"),
       "4: toggle_bit 9 of remote \"box\" is not one of its 8 bits"},
      // RC6 doubles the toggle_bit's bit even beside a toggle_bit_mask.
      {"an RC6 toggle bit beyond the bits, toggle_bit_mask given too",
       Remote("  flags RC6\n  bits 8\n  toggle_bit 9\n  toggle_bit_mask 0x1\n",
              "  A 1\n"),
       "5: toggle_bit 9 of remote \"box\" is not one of its 8 bits"},
      {"no name",
       "begin remote\n bits 8\n begin codes\n end codes\nend remote\n",
       "1: this remote has no \"name\" line"},
      {"no codes section", "begin remote\n name box\nend remote\n",
       "1: remote \"box\" has no \"begin codes\""},
      {"two codes sections",
       "begin remote\n name box\n begin codes\n end codes\n begin codes\n",
       "5: remote \"box\" has its buttons already"},
      {"raw codes ending on a space",
       "begin remote\n name box\n begin raw_codes\n  name A\n  900 450\n"
       " end raw_codes\nend remote\n",
       "4: raw button \"A\" of remote \"box\" has 2 durations: it must end "
       "on a pulse"},
      {"a raw duration that is not a number",
       "begin remote\n name box\n begin raw_codes\n  name A\n  900 4k5 900\n",
       "5: button \"A\": \"4k5\" is not a number"},
      {"a raw space of 20 s",
       "begin remote\n name box\n begin raw_codes\n  name A\n"
       "  900 20000000 900\n",
       "5: button \"A\": a space of 20000000 microseconds is longer than the "
       "10000000 (10 s) allowed between pulses"},
      {"a raw duration before a name",
       "begin remote\n name box\n begin raw_codes\n  900\n",
       "4: a duration before any \"name BUTTON\" line"},
      {"an include", "include \"other.conf\"\n", "1: \"include\" is not "
       "supported"},
      // LIRC refuses a line of one word outside a remote, and "begin" or
      // "end" of anything but a remote there.
      {"a word outside a remote", "hello\n" + Remote(kNec, "  A 1\n"),
       "1: \"hello\" outside a remote, which LIRC refuses too"},
      {"end codes outside a remote", Remote(kNec, "  A 1\n") + "end codes\n",
       "16: \"end\" outside a remote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseLircRemotes(c.text, "f.conf");
      ADD_FAILURE() << "accepted";
    } catch (const DatabaseError& error) {
      EXPECT_THAT(error.what(), StartsWith("f.conf:" + c.message));
    }
  }
}

// streamzap's KEY_POWER (RC5|CONST_LENGTH, toggle_bit 2), as irsimsend
// sends it: the toggle bit 1 on the first press, 0 on the second.
TEST(LircdConf, TogglesBetweenPressesOfARun) {
  const std::string text = Remote(
      "  bits 6\n  flags RC5|CONST_LENGTH\n  one 889 889\n  zero 889 889\n"
      "  plead 889\n  pre_data_bits 8\n  pre_data 0xA3\n  gap 108344\n"
      "  toggle_bit 2\n  duty_cycle 33\n",
      "  KEY_0 0x00\n  KEY_POWER 0x0A\n");
  LircdConf conf = LircdConf::Parse(text, "streamzap.conf");
  const IrSignal first = conf.Press("BOX", "key_power");
  EXPECT_EQ(first.carrier_hz, 38000u);
  EXPECT_EQ(first.duty_cycle_percent, 33u);
  EXPECT_EQ(first.durations,
            (std::vector<uint32_t>{889,  889,  889,  889,  889,  889,
                                   1778, 889,  889,  889,  889,  1778,
                                   889,  889,  1778, 889,  889,  1778,
                                   1778, 1778, 1778, 83452}));
  // The toggle bit 0: 1010 0011 after the plead.
  const IrSignal second = conf.Press("box", "KEY_POWER");
  EXPECT_EQ(std::vector<uint32_t>(second.durations.begin(),
                                  second.durations.begin() + 4),
            (std::vector<uint32_t>{889, 889, 1778, 1778}));
  EXPECT_EQ(conf.Press("box", "KEY_POWER"), first);
  // The definition text a database hands over reads back to the press.
  EXPECT_EQ(
      protocols::ParseDefinition(conf.PressDefinition("box", "KEY_POWER")),
      second);
}

TEST(LircdConf, SendsMinRepeatFramesSeparatelyOrInOneWrite) {
  const std::string codes = "  A 0x1\n";
  // A long gap: frames follow one another, each after its gap; the repeat
  // frame is the remote's repeat pulse and space. The press ends on its
  // gap, as lircd ends it.
  LircdConf separate = LircdConf::Parse(
      Remote(std::string(kNec) + "  repeat 9000 2250\n  min_repeat 2\n",
             codes),
      "f.conf");
  const IrSignal press = separate.Press("box", "A");
  ASSERT_EQ(press.durations.size(), 68u + 2 * 4);
  EXPECT_EQ(std::vector<uint32_t>(press.durations.end() - 8,
                                  press.durations.end()),
            (std::vector<uint32_t>{9000, 2250, 560, 96190, 9000, 2250, 560,
                                   96190}));
  // A short gap: the frames go in one write, the frame's last space and
  // the gap between them.
  LircdConf joined = LircdConf::Parse(
      Remote("  bits 4\n  one 500 1500\n  zero 500 500\n  gap 5000\n"
             "  min_repeat 1\n",
             "  A 0x1\n"),
      "f.conf");
  EXPECT_EQ(joined.Press("box", "A").durations,
            (std::vector<uint32_t>{500, 500, 500, 500, 500, 500, 500,
                                   5000 + 1500, 500, 500, 500, 500, 500, 500,
                                   500, 5000}));
}

// A remote LIRC cannot send is refused at its first press, whichever
// button; a button it cannot send is refused when pressed, and the remote's
// others are sent, as lircd does.
TEST(LircdConf, SaysWhatCannotBeSentOfARemoteOrOfAButton) {
  const struct {
    const char* name;
    std::string text;
    std::string message;
    bool button_alone = false;  // B refused, A sent
  } cases[] = {
      {"a remote for hardware decoders",
       Remote("  bits 8\n  one 0 0\n  zero 0 0\n  gap 100000\n", "  A 1\n"),
       "f.conf:1: remote \"box\" has no timings"},
      {"a protocol LIRC cannot send",
       Remote("  bits 8\n  flags GRUNDIG\n  one 500 500\n  zero 500 500\n"
              "  gap 100000\n",
              "  A 1\n"),
       "f.conf:4: remote \"box\" uses a protocol (GOLDSTAR, GRUNDIG"},
      {"CONST_LENGTH without a gap",
       Remote("  bits 8\n  flags CONST_LENGTH\n  one 500 500\n"
              "  zero 500 1500\n",
              "  A 1\n"),
       "f.conf:1: remote \"box\" has CONST_LENGTH but no gap"},
      {"a template without buttons", Remote(kNec, ""),
       "f.conf:1: remote \"box\" has no buttons"},
      {"RCMM with an odd number of bits",
       Remote("  flags RCMM\n  bits 7\n  one 167 444\n  zero 167 278\n"
              "  two 167 611\n  three 167 778\n  gap 30000\n",
              "  A 1\n"),
       "f.conf:1: remote \"box\" is RCMM, which sends bits in pairs"},
      {"a gap too short for CONST_LENGTH",
       Remote("  bits 8\n  flags CONST_LENGTH\n  one 500 5000\n"
              "  zero 500 500\n  gap 30000\n",
              "  A 0x00\n  B 0xFF\n"),
       "f.conf:10: button \"B\" of remote \"box\" lasts 39000 microseconds, "
       "as long as or longer than the gap 30000 (f.conf:7)",
       true},
      {"a merged pulse beyond what a transmitter sends",
       Remote("  bits 2\n  flags RC5\n  one 400000 400000\n"
              "  zero 400000 400000\n  gap 100000\n",
              "  A 0x0\n  B 0x2\n"),
       "f.conf:10: button \"B\" of remote \"box\" cannot be sent", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LircdConf conf = LircdConf::Parse(c.text, "f.conf");
    for (const char* button : {"B", "A"}) {
      SCOPED_TRACE(button);
      if (c.button_alone && button[0] == 'A') {
        EXPECT_NO_THROW(conf.Press("box", button));
        continue;
      }
      try {
        conf.Press("box", button);
        ADD_FAILURE() << "sent";
      } catch (const DatabaseError& error) {
        EXPECT_THAT(error.what(), StartsWith(c.message));
      }
    }
  }
}

// A raw button is a recording of its own: one that cannot be sent (a
// glitch of the recording) is refused when it is pressed, naming its line,
// as a button that is not there is; the others are sent.
TEST(LircdConf, RefusesARawButtonThatCannotBeSentAlone) {
  LircdConf conf = LircdConf::Parse(
      "begin remote\n name box\n gap 100000\n begin raw_codes\n"
      "  name A\n  900 450 900\n"
      "  name zero\n  900 0 900\n"
      "  name glitch\n  900 450 10\n"  // shorter than a carrier cycle
      "  name B\n  600 300 600\n"
      " end raw_codes\nend remote\n",
      "f.conf");
  // Each press ends on the remote's gap.
  EXPECT_EQ(conf.Press("box", "A").durations,
            (std::vector<uint32_t>{900, 450, 900, 100000}));
  const struct {
    const char* button;
    std::string message;
  } refused[] = {
      {"zero", "f.conf:7: button \"zero\" of remote \"box\" has a duration "
               "of 0 (value 2), which LIRC cannot send either"},
      {"glitch", "f.conf:9: button \"glitch\" of remote \"box\" cannot be "
                 "sent: "},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.button);
    try {
      conf.Press("box", r.button);
      ADD_FAILURE() << "sent";
    } catch (const DatabaseError& error) {
      EXPECT_THAT(error.what(), StartsWith(r.message));
    }
  }
  EXPECT_EQ(conf.Press("box", "B").durations,
            (std::vector<uint32_t>{600, 300, 600, 100000}));
}

// lircd sends a remote without a gap with no silence between its frames
// and presses; Zapline keeps them apart with 100 ms of silence.
TEST(LircdConf, SendsARemoteWithoutAGapWithASilenceAfterEachFrame) {
  for (const bool toggles : {false, true}) {
    SCOPED_TRACE(toggles ? "a toggle bit" : "no toggle bit");
    LircdConf conf = LircdConf::Parse(
        Remote(std::string("  bits 2\n  one 500 1500\n  zero 500 500\n"
                           "  ptrail 500\n  min_repeat 1\n") +
                   (toggles ? "  toggle_bit_mask 0x2\n" : ""),
               "  A 0x1\n"),
        "f.conf");
    // The toggle bit is 1 on the first press.
    const std::vector<uint32_t> frame = {
        500, toggles ? 1500u : 500u, 500, 1500, 500};
    std::vector<uint32_t> expected;
    for (int i = 0; i < 2; ++i) {
      expected.insert(expected.end(), frame.begin(), frame.end());
      expected.push_back(100000);
    }
    EXPECT_EQ(conf.Press("box", "A").durations, expected);
  }
}

TEST(LircdConf, NamesWhatIsMissing) {
  LircdConf conf = LircdConf::Parse(
      Remote(kNec, "  A 0x1\n") + "\n# another\n" +
          "begin remote\n  name tv\n" + kNec +
          "  begin codes\n  end codes\nend remote\n",
      "f.conf");
  EXPECT_THROW(
      try { conf.Press("radio", "A"); } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(),
                     "remote \"radio\" not found in f.conf, which has "
                     "\"box\", \"tv\"");
        throw;
      },
      DatabaseError);
  EXPECT_THROW(
      try { conf.Press("box", "MENU"); } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(),
                     "button \"MENU\" not found for remote \"box\" in "
                     "f.conf:1; the nearest of its 1 button: A");
        throw;
      },
      DatabaseError);
}

// The database a settings file names is told by its content.
TEST(LircdConf, IsTheDatabaseOfAFileWithBeginRemote) {
  const std::string text = "# begin remote\n" + Remote(kNec, "  A 0x1\n");
  ASSERT_TRUE(IsLircRemoteFile(text));
  EXPECT_FALSE(IsLircRemoteFile("# begin remote\n[Box]\nA = +900 -900\n"));
  const auto database = ParseDatabase(text, "f.conf");
  const IrSignal signal =
      protocols::ParseDefinition(database->PressDefinition("box", "A"));
  EXPECT_EQ(signal.durations.size(), 68u);
  // 0x20DF then 0x0001: 9 ones and 23 zeros after the header, then the
  // trailing pulse, and the gap that keeps the frame length (CONST_LENGTH).
  uint64_t frame = 0;
  for (size_t i = 0; i + 1 < signal.durations.size(); ++i)
    frame += signal.durations[i];
  EXPECT_EQ(frame, 13500u + 9 * 2250 + 23 * 1120 + 560);
  EXPECT_EQ(frame + signal.durations.back(), 108000u);
}

}  // namespace
}  // namespace zapline::ir::databases
