#include "ir/definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"

namespace zapline::ir {
namespace {

using Durations = std::vector<uint32_t>;

struct Valid {
  const char* text;
  uint32_t carrier;
  Durations durations;
  uint32_t duty_cycle = 0;
};

template <size_t N>
void ExpectEachRead(const Valid (&cases)[N]) {
  for (const Valid& c : cases) {
    SCOPED_TRACE(c.text);
    const IrSignal signal = ParseRecording(c.text);
    EXPECT_EQ(signal.carrier_hz, c.carrier);
    EXPECT_EQ(signal.durations, c.durations);
    EXPECT_EQ(signal.duty_cycle_percent, c.duty_cycle);
  }
}

// f = 006D is 26.295814 us per cycle (38029 Hz, taken as 38000):
// 0156 -> 8993, 00AB -> 4497, 0015 -> 552, 05E8 -> 39759.
TEST(ParseRecording, ReadsBothForms) {
  const Valid cases[] = {
      // Pronto, learned and modulated: the once sequence.
      {"0000 006D 0002 0000 0156 00AB 0015 05E8", 38000,
       {8993, 4497, 552, 39759}},
      // No once sequence: the repeat sequence, once.
      {"0000 006D 0000 0001 0156 00AB", 38000, {8993, 4497}},
      // Both: the once sequence only.
      {"0000 006D 0001 0001 0156 00AB 0015 05E8", 38000, {8993, 4497}},
      // Unmodulated: no carrier, the frequency word still the time unit.
      {"0100 006D 0001 0000 0156 00AB", 0, {8993, 4497}},
      // Lower case, line breaks and tabs, as pasted from elsewhere.
      {"0000 006d\n0001\t0000 0156 00ab\r\n", 38000, {8993, 4497}},
      {"0000 0073 0001 0000 0001 0001", 36000, {28, 28}},
      // Commas between the words, as between raw timing's.
      {"0000,006D,0001,0000,0156,00AB", 38000, {8993, 4497}},
      // Raw timing: the default carrier; a pulse at the end gets a gap.
      {"+9000 -4500 +560 -40000", 38000, {9000, 4500, 560, 40000}},
      {"+9000 -4500 +560", 38000, {9000, 4500, 560, kDefaultGapMicros}},
      {"carrier 36000 +889 -889 +1778", 36000,
       {889, 889, 1778, kDefaultGapMicros}},
      {"carrier 0 +500 -1000", 0, {500, 1000}},
      {"carrier 000000000038000 +500 -1000", 38000, {500, 1000}},
      {"+9000,-4500,+560,-40000", 38000, {9000, 4500, 560, 40000}},
      {"  +9000, -4500,\n +560 ", 38000, {9000, 4500, 560, kDefaultGapMicros}},
      // The limits themselves are allowed: a pulse of one carrier cycle
      // (100 us at 10 kHz, 2 us at 500 kHz), 1 us unmodulated.
      {"+500000 -10000000", 38000, {500000, 10000000}},
      {"carrier 10000 +100 -1", 10000, {100, 1}},
      {"carrier 500000 +2 -1", 500000, {2, 1}},
      {"carrier 0 +1 -1", 0, {1, 1}},
      {"carrier 38000 +26 -1", 38000, {26, 1}},
      // One cycle at the highest carrier, and the smallest unmodulated
      // unit that still rounds to 1 us (0003: 0.72 us).
      {"0000 0009 0001 0000 0001 0001", 460600, {2, 2}},
      {"0100 0003 0001 0000 0001 0001", 0, {1, 1}},
  };
  ExpectEachRead(cases);
}

// What ir-ctl records (ir-ctl -r, with or without --mode2) and sends
// (ir-ctl --send FILE) reads as it is.
TEST(ParseRecording, ReadsIrCtlsForms) {
  const Valid cases[] = {
      // Its default recording: signed values, the timeout as a comment.
      {"+9024 -4512 +564 -564 +564 -1692 +564 # timeout 125000\n", 38000,
       {9024, 4512, 564, 564, 564, 1692, 564, kDefaultGapMicros}},
      // Or ending on the silence, with comment lines around it.
      {"# recorded with ir-ctl -r\n+889 -889 +1778 -125000\n# end\n", 38000,
       {889, 889, 1778, 125000}},
      // --mode2 with the carrier measured: one keyword a line, CRLF too.
      {"carrier 36000\r\npulse 940\r\nspace 860\r\npulse 1790\r\n"
       "timeout 125000\r\n",
       36000, {940, 860, 1790, 125000}},
      // Keywords in any case, runs of blanks, all on one line as a
      // settings value gives them, and // comments.
      {"CARRIER  38000   Pulse\t9000 SPACE 4500 pulse 560 // NEC leader",
       38000, {9000, 4500, 560, kDefaultGapMicros}},
      // Bare alternating integers, with or without signs and commas.
      {"9000 4500 560 40000", 38000, {9000, 4500, 560, 40000}},
      {"9000, -4500, 560", 38000, {9000, 4500, 560, kDefaultGapMicros}},
      {"+9000 4500 560", 38000, {9000, 4500, 560, kDefaultGapMicros}},
      // The carrier anywhere, as ir-ctl allows, said twice alike; a duty
      // cycle, which only our definitions carry.
      {"+9000 carrier 36000 -4500 carrier 36000", 36000, {9000, 4500}},
      {"carrier 38000 duty_cycle 33 +9000 -4500", 38000, {9000, 4500}, 33},
      {"pulse 500 duty_cycle 50 space 500", 38000, {500, 500}, 50},
      // A recording's silence before its first pulse is left out, as
      // ir-ctl leaves it out; a leading -N is taken for a mistake.
      {"space 125000\npulse 9000\nspace 4500\n", 38000, {9000, 4500}},
      {"Timeout 125000 pulse 9000", 38000, {9000, kDefaultGapMicros}},
  };
  ExpectEachRead(cases);
}

// Debian's ir-ctl, the owner of these forms, sends each of them as we read
// it: the same values (its write ends before the last space, which it
// drops) at the carrier the text names.
TEST(ParseRecording, ReadsIrCtlsFormsAsIrCtlSendsThem) {
  // Debian 12's ir-ctl (1.22.1) takes its keyword lines only in lower
  // case and one a line, and refuses files of numbers ("expected integer"),
  // so the other forms are ours alone.
  const char* const texts[] = {
      "carrier 36000\r\npulse 940\r\nspace 860\r\npulse 1790\r\n"
      "timeout 125000\r\n",
      "# recorded\ncarrier 40000\npulse 9000\n# between\nspace 4500\n"
      "pulse 560 # after\ntimeout 125000\n",
      "  pulse 940\n\tspace 860 // comment\npulse 1790\n\ncarrier 38000\n",
      "carrier 56000\nspace 20000\npulse 600\nspace 600\npulse 1200\n",
  };
  const peers::EmulatedDevice device;
  TempFolder folder;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    WriteFile(folder / "press.txt", text);
    device.ClearLog();
    std::string output;
    ASSERT_EQ(device.Run({"ir-ctl", "-d", device.Path(), "--send",
                          folder / "press.txt"},
                         &output),
              0)
        << output;
    const IrSignal signal = ParseRecording(text);
    const std::vector<peers::WriteRecord> writes = device.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].carrier, signal.carrier_hz);
    std::vector<uint32_t> sent = signal.durations;
    sent.pop_back();
    EXPECT_EQ(writes[0].values, sent);
  }
}

struct Invalid {
  const char* text;
  const char* message;
};

// Each text is refused with exactly its message.
template <size_t N>
void ExpectEachRejected(const Invalid (&cases)[N]) {
  for (const Invalid& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseRecording(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const DefinitionError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ParseRecording, SaysWhatIsWrongWithAProntoCode) {
  const Invalid cases[] = {
      {"0000 006D 0002 0000 0156 00AB 0015",
       "Pronto code: its counts say 2 once and 0 repeat pairs, 8 words in "
       "all, but it has 7 (cut short?)"},
      {"0000 006D 0001 0000 0156 00AB 0015 05E8",
       "Pronto code: its counts say 1 once and 0 repeat pairs, 6 words in "
       "all, but it has 8"},
      {"0000 006D",
       "Pronto code: 2 words are too few: it begins with four (type, "
       "frequency, once and repeat pair counts)"},
      {"0000 006D 0001 0000 0156 00G1",
       "Pronto code: word 6 \"00G1\" is not a four-digit hexadecimal number"},
      {"0000 006D 0001 0000 00156 00AB",
       "Pronto code: word 5 \"00156\" is not a four-digit hexadecimal "
       "number"},
      {"0000 006D 0001 0000 0156 AB",
       "Pronto code: word 6 \"AB\" is not a four-digit hexadecimal number"},
      {"5000 0073 0000 0001 0001 0001",
       "Pronto code: type 5000 (word 1) is not supported: only learned "
       "codes, 0000 (modulated) and 0100 (unmodulated)"},
      // Bare raw timing of four-digit values only looks like Pronto.
      {"9000 4500 1690 0560",
       "Pronto code: type 9000 (word 1) is not supported: only learned "
       "codes, 0000 (modulated) and 0100 (unmodulated); raw timing whose "
       "values all have four digits is written with signs: +9000 -4500 ..."},
      {"0000 0000 0001 0000 0156 00AB",
       "Pronto code: the frequency word (word 2) is 0000"},
      {"0000 006D 0000 0000",
       "Pronto code: no burst pairs: the once (word 3) and repeat (word 4) "
       "counts are both 0000"},
      {"0000 0001 0001 0000 0156 00AB",
       "Pronto code: the frequency word 0001 (word 2) means a carrier of "
       "4145100 Hz, outside 10000 to 500000 Hz"},
      {"0000 006D 0001 0000 0000 00AB",
       "Pronto code: word 5 (0000) is a pulse of zero length"},
      {"0000 006D 0001 0000 0156 0000",
       "Pronto code: word 6 (0000) is a space of zero length"},
      // An unmodulated code has no carrier to keep its unit large: 0001
      // makes it 0.24 us, and such a burst rounds to nothing.
      {"0100 0001 0000 0001 0040 0001",
       "Pronto code: word 6 (0001) is a space of 0.24 microseconds (the "
       "frequency word 0001 makes a unit that short), which rounds to 0: "
       "every pulse and space lasts at least 1 microsecond"},
      {"0100 0002 0001 0000 0001 0040",
       "Pronto code: word 5 (0001) is a pulse of 0.48 microseconds (the "
       "frequency word 0002 makes a unit that short), which rounds to 0: "
       "every pulse and space lasts at least 1 microsecond"},
      {"0000 006D 0001 0000 FFFF 00AB",
       "Pronto code: word 5 (FFFF) is a pulse of 1723296 microseconds, "
       "longer than the 500000 a LIRC transmitter sends in one piece"},
      // A bad word in the part that is not sent is still a bad code.
      {"0000 006D 0001 0001 0156 00AB 0015 XXXX",
       "Pronto code: word 8 \"XXXX\" is not a four-digit hexadecimal "
       "number"},
  };
  ExpectEachRejected(cases);
}

TEST(ParseRecording, SaysWhatIsWrongWithRawTiming) {
  const char kNotAValue[] =
      " is not a pulse or space in whole microseconds (+9000, -4500, 9000, "
      "pulse 9000, space 4500)";
  const std::string not_a_value[] = {
      std::string("raw timing: value 2 (-45x0)") + kNotAValue,
      std::string("raw timing: value 2 (-)") + kNotAValue,
      std::string("raw timing: value 1 (+99999999999999)") + kNotAValue,
      // Beyond the 32 bits a signal holds a length in.
      std::string("raw timing: value 1 (+999999999999)") + kNotAValue,
  };
  const Invalid cases[] = {
      {"-4500 +9000",
       "raw timing: value 1 (-4500) is a space: the timing must begin with "
       "a pulse (+N)"},
      {"+9000 +4500",
       "raw timing: value 2 (+4500) follows a pulse: pulses (+) and spaces "
       "(-) must alternate"},
      {"pulse 9000\npulse 560",
       "raw timing: value 2 (pulse 560) follows a pulse: pulses (+) and "
       "spaces (-) must alternate"},
      {"+9000 -4500 -560",
       "raw timing: value 3 (-560) follows a space: pulses (+) and spaces "
       "(-) must alternate"},
      {"+9000 -45x0", not_a_value[0].c_str()},
      {"+9000 - 4500", not_a_value[1].c_str()},
      {"+99999999999999", not_a_value[2].c_str()},
      {"+999999999999", not_a_value[3].c_str()},
      {"pulse 9000 space",
       "raw timing: value 2: \"space\" must be followed by its length in "
       "whole microseconds, as in \"space 4500\""},
      {"PULSE 9k", "raw timing: value 1: \"PULSE\" must be followed by its "
                   "length in whole microseconds, as in \"pulse 9000\", not "
                   "\"9k\""},
      // Lengths no transmitter can send (the floor is checked after the
      // carrier is known, wherever it is given).
      {"+0 -4500 +560",
       "raw timing: value 1 (+0) is a pulse of 0 microseconds: every pulse "
       "and space lasts at least 1 microsecond"},
      {"pulse 9000 space 0",
       "raw timing: value 2 (space 0) is a space of 0 microseconds: every "
       "pulse and space lasts at least 1 microsecond"},
      {"+10 -10 carrier 38000",
       "raw timing: value 1 (+10) is a pulse of 10 microseconds, shorter "
       "than one cycle (26 microseconds) of its 38000 Hz carrier: no "
       "transmitter sends less"},
      {"+500001 -100",
       "raw timing: value 1 (+500001) is a pulse of 500001 microseconds, "
       "longer than the 500000 a LIRC transmitter sends in one piece"},
      {"+4294967295",
       "raw timing: value 1 (+4294967295) is a pulse of 4294967295 "
       "microseconds, longer than the 500000 a LIRC transmitter sends in "
       "one piece"},
      {"+560 -10000001 +560",
       "raw timing: value 2 (-10000001) is a space of 10000001 "
       "microseconds, longer than the 10000000 (10 s) allowed between "
       "pulses"},
      // Settings.
      {"carrier",
       "raw timing: \"carrier\" must be followed by the carrier frequency "
       "in Hz, as in \"carrier 38000\""},
      {"carrier 38kHz +500",
       "raw timing: \"carrier\" must be followed by the carrier frequency "
       "in Hz, as in \"carrier 38000\", not \"38kHz\""},
      {"carrier 9999 +500",
       "raw timing: carrier 9999 Hz is outside 10000 to 500000 Hz (carrier "
       "0 means unmodulated)"},
      {"carrier 38000 +9000 carrier 36000",
       "raw timing: a second carrier, 36000 Hz after 38000 Hz: a signal has "
       "one carrier"},
      {"duty_cycle +9000",
       "raw timing: \"duty_cycle\" must be followed by the duty cycle in "
       "percent, as in \"duty_cycle 33\", not \"+9000\""},
      {"duty_cycle 0 +9000",
       "raw timing: duty cycle 0 % is outside 1 to 99 %"},
      {"+9000 DUTY_CYCLE 100",
       "raw timing: duty cycle 100 % is outside 1 to 99 %"},
      {"duty_cycle 33 +9000 duty_cycle 50",
       "raw timing: a second duty cycle, 50 % after 33 %: a signal has one "
       "duty cycle"},
      {"carrier 38000",
       "raw timing: no pulses: write them as +9000 -4500 +560 ... "
       "(microseconds)"},
      {"carrier 38000 # +9000 -4500",
       "raw timing: no pulses: write them as +9000 -4500 +560 ... "
       "(microseconds)"},
  };
  ExpectEachRejected(cases);
}

TEST(ParseRecording, NamesBothFormsForTextThatIsNeither) {
  const Invalid cases[] = {
      {"", "the signal definition is empty: give a Pronto code (0000 006D "
           "...) or raw timing (+9000 -4500 ...)"},
      {" \r\n\t", "the signal definition is empty: give a Pronto code (0000 "
                  "006D ...) or raw timing (+9000 -4500 ...)"},
      {"# only a comment\n// and another", "the signal definition is empty: "
       "give a Pronto code (0000 006D ...) or raw timing (+9000 -4500 ...)"},
      {"MENU", "not a signal definition: \"MENU\" begins neither a Pronto "
               "code nor raw timing: give a Pronto code (0000 006D ...) or "
               "raw timing (+9000 -4500 ...)"},
  };
  ExpectEachRejected(cases);
}

// A full learned NEC code as remote databases give it: 34 once pairs.
TEST(ParseRecording, ReadsAWholeLearnedCode) {
  std::string text = "0000 006D 0022 0000 0156 00AB";
  for (int bit = 0; bit < 32; ++bit)
    text += bit % 3 == 0 ? " 0015 0040" : " 0015 0015";
  text += " 0015 05E8";
  const IrSignal signal = ParseRecording(text);
  ASSERT_EQ(signal.durations.size(), 68u);
  EXPECT_EQ(signal.durations[0], 8993u);
  EXPECT_EQ(signal.durations[3], 1683u);  // 0040: 64 cycles
  EXPECT_EQ(signal.durations[5], 552u);
  EXPECT_EQ(signal.durations.back(), 39759u);
}

TEST(FormatDefinition, IsRawTimingThatReadsBackToTheSameSignal) {
  EXPECT_EQ(FormatDefinition(IrSignal{38000, {9000, 4500, 560, 40000}}),
            "carrier 38000 +9000 -4500 +560 -40000");
  EXPECT_EQ(FormatDefinition(IrSignal{0, {1, 10000000}, 99}),
            "carrier 0 duty_cycle 99 +1 -10000000");
  std::string nec = "0000 006D 0022 0000 0156 00AB";
  for (int bit = 0; bit < 32; ++bit) nec += " 0015 0040";
  nec += " 0015 05E8";
  const IrSignal signals[] = {
      // Parsed signals: a Pronto code's carrier is no default to lose.
      ParseRecording(nec),
      ParseRecording("0000 0073 0001 0000 0001 0001"),
      ParseRecording("0100 006D 0001 0000 0156 00AB"),
      // A carrier of 38000 Hz written out, as any other.
      IrSignal{38000, {500000, 1, 26, 1}, 1},
      IrSignal{500000, {2, 1}, 50},
  };
  for (const IrSignal& signal : signals) {
    const std::string text = FormatDefinition(signal);
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseRecording(text), signal);
  }
}

TEST(FormatDefinition, RefusesASignalThatWouldReadBackDifferently) {
  // Ending on a pulse would come back with a silence added.
  EXPECT_THROW(FormatDefinition(IrSignal{38000, {9000, 4500, 560}}),
               DefinitionError);
  EXPECT_THROW(FormatDefinition(IrSignal{38000, {9000, 0}}), DefinitionError);
}

}  // namespace
}  // namespace zapline::ir
