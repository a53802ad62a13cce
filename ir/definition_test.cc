#include "ir/definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zapline::ir {
namespace {

using Durations = std::vector<uint32_t>;

struct Valid {
  const char* text;
  uint32_t carrier;
  Durations durations;
};

// f = 006D is 26.295814 us per cycle (38029 Hz, taken as 38000):
// 0156 -> 8993, 00AB -> 4497, 0015 -> 552, 05E8 -> 39759.
TEST(ParseDefinition, ReadsBothForms) {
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
      // Raw timing: the default carrier; a pulse at the end gets a gap.
      {"+9000 -4500 +560 -40000", 38000, {9000, 4500, 560, 40000}},
      {"+9000 -4500 +560", 38000, {9000, 4500, 560, 100000}},
      {"carrier 36000 +889 -889 +1778", 36000, {889, 889, 1778, 100000}},
      {"carrier 0 +500 -1000", 0, {500, 1000}},
      {"+9000,-4500,+560,-40000", 38000, {9000, 4500, 560, 40000}},
      {"  +9000, -4500,\n +560 ", 38000, {9000, 4500, 560, 100000}},
      // The limits themselves are allowed.
      {"+500000 -10000000", 38000, {500000, 10000000}},
      {"carrier 10000 +1 -1", 10000, {1, 1}},
      {"carrier 500000 +1 -1", 500000, {1, 1}},
  };
  for (const Valid& c : cases) {
    SCOPED_TRACE(c.text);
    const IrSignal signal = ParseDefinition(c.text);
    EXPECT_EQ(signal.carrier_hz, c.carrier);
    EXPECT_EQ(signal.durations, c.durations);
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
      ParseDefinition(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const DefinitionError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ParseDefinition, SaysWhatIsWrongWithAProntoCode) {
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

TEST(ParseDefinition, SaysWhatIsWrongWithRawTiming) {
  const Invalid cases[] = {
      {"-4500 +9000",
       "raw timing: value 1 (-4500) is a space: the timing must begin with "
       "a pulse (+N)"},
      {"+9000 +4500",
       "raw timing: value 2 (+4500) follows a pulse: pulses (+) and spaces "
       "(-) must alternate"},
      {"+9000 -4500 -560",
       "raw timing: value 3 (-560) follows a space: pulses (+) and spaces "
       "(-) must alternate"},
      {"+9000 -45x0",
       "raw timing: value 2 (-45x0) is not a pulse (+N) or space (-N) in "
       "whole microseconds"},
      {"+9000 4500",
       "raw timing: value 2 (4500) is not a pulse (+N) or space (-N) in "
       "whole microseconds"},
      {"+9000 - 4500",
       "raw timing: value 2 (-) is not a pulse (+N) or space (-N) in whole "
       "microseconds"},
      {"+0 -4500 +560",
       "raw timing: value 1 (+0) is zero: every pulse and space lasts at "
       "least 1 microsecond"},
      {"+500001 -100",
       "raw timing: value 1 (+500001) is a pulse of 500001 microseconds, "
       "longer than the 500000 a LIRC transmitter sends in one piece"},
      {"+560 -10000001 +560",
       "raw timing: value 2 (-10000001) is a space of 10000001 "
       "microseconds, longer than the 10000000 (10 s) allowed between "
       "pulses"},
      {"+99999999999999",
       "raw timing: value 1 (+99999999999999) is not a pulse (+N) or space "
       "(-N) in whole microseconds"},
      {"carrier",
       "raw timing: \"carrier\" must be followed by the carrier frequency "
       "in Hz, as in \"carrier 38000\""},
      {"carrier 38kHz +500",
       "raw timing: \"carrier\" must be followed by the carrier frequency "
       "in Hz, as in \"carrier 38000\", not \"38kHz\""},
      {"carrier 9999 +500",
       "raw timing: carrier 9999 Hz is outside 10000 to 500000 Hz (carrier "
       "0 means unmodulated)"},
      {"carrier 38000",
       "raw timing: no pulses: write them as +9000 -4500 +560 ... "
       "(microseconds)"},
      {"+9000 carrier 38000",
       "raw timing: value 2 (carrier) is not a pulse (+N) or space (-N) in "
       "whole microseconds"},
  };
  ExpectEachRejected(cases);
}

TEST(ParseDefinition, NamesBothFormsForTextThatIsNeither) {
  const Invalid cases[] = {
      {"", "the signal definition is empty: give a Pronto code (0000 006D "
           "...) or raw timing (+9000 -4500 ...)"},
      {" \r\n\t", "the signal definition is empty: give a Pronto code (0000 "
                  "006D ...) or raw timing (+9000 -4500 ...)"},
      {"MENU", "not a signal definition: \"MENU\" begins neither a Pronto "
               "code nor raw timing: give a Pronto code (0000 006D ...) or "
               "raw timing (+9000 -4500 ...)"},
  };
  ExpectEachRejected(cases);
}

// A full learned NEC code as remote databases give it: 34 once pairs.
TEST(ParseDefinition, ReadsAWholeLearnedCode) {
  std::string text = "0000 006D 0022 0000 0156 00AB";
  for (int bit = 0; bit < 32; ++bit)
    text += bit % 3 == 0 ? " 0015 0040" : " 0015 0015";
  text += " 0015 05E8";
  const IrSignal signal = ParseDefinition(text);
  ASSERT_EQ(signal.durations.size(), 68u);
  EXPECT_EQ(signal.durations[0], 8993u);
  EXPECT_EQ(signal.durations[3], 1683u);  // 0040: 64 cycles
  EXPECT_EQ(signal.durations[5], 552u);
  EXPECT_EQ(signal.durations.back(), 39759u);
}

}  // namespace
}  // namespace zapline::ir
