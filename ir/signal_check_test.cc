/*
 * Tests the shortest pulse for several carriers, the full message of each refusal, and the limits
 * that must still pass. The refusals come from a table of signals that each break one rule,
 * several of them by a single step, so that a limit shifted by one shows up.
 */
#include "ir/signal_check.h"

#include <gtest/gtest.h>

#include <string>

namespace zapline::ir {
namespace {

TEST(MinPulseMicros, IsOneWholeCarrierCycle) {
  EXPECT_EQ(MinPulseMicros(0), 1u);
  EXPECT_EQ(MinPulseMicros(38000), 26u);  // 26.3 us
  EXPECT_EQ(MinPulseMicros(10000), 100u);
  // 1000000 / 500000 is exactly 2, at the highest carrier CheckSignal accepts.
  EXPECT_EQ(MinPulseMicros(500000), 2u);
}

TEST(CheckSignal, RefusesWhatNoTransmitterSends) {
  struct Case {
    IrSignal signal;
    const char* message;
  };
  // The initialisers fill IrSignal in order: carrier, durations, then the duty cycle where one is
  // given. In the case of the 25 microsecond pulse, the space of 10 before it must pass, as a
  // space need not last a carrier cycle.
  const Case cases[] = {
      {{38000, {}}, "NEC 0x01: no pulses"},
      {{38000, {9000, 4500, 560}},
       "NEC 0x01: it ends on a pulse, without the silence after it that "
       "keeps it apart from the next press"},
      {{9999, {9000, 4500}},
       "NEC 0x01: carrier 9999 Hz is outside 10000 to 500000 Hz (carrier 0 "
       "means unmodulated)"},
      {{38000, {9000, 4500}, 100},
       "NEC 0x01: a duty cycle of 100 % is outside 1 to 99 %"},
      {{0, {9000, 0}},
       "NEC 0x01: duration 2 is a space of 0 microseconds: every pulse and "
       "space lasts at least 1 microsecond"},
      {{0, {0, 1}},
       "NEC 0x01: duration 1 is a pulse of 0 microseconds: every pulse and "
       "space lasts at least 1 microsecond"},
      {{38000, {9000, 10, 25, 10}},
       "NEC 0x01: duration 3 is a pulse of 25 microseconds, shorter than one "
       "cycle (26 microseconds) of its 38000 Hz carrier: no transmitter "
       "sends less"},
      {{38000, {500001, 10}},
       "NEC 0x01: duration 1 is a pulse of 500001 microseconds, longer than "
       "the 500000 a LIRC transmitter sends in one piece"},
      {{38000, {9000, 10000001}},
       "NEC 0x01: duration 2 is a space of 10000001 microseconds, longer "
       "than the 10000000 (10 s) allowed between pulses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      CheckSignal(c.signal, "NEC 0x01");
      ADD_FAILURE() << "accepted";
    } catch (const DefinitionError& error) {
      // Compared as strings, since EXPECT_EQ on two char pointers would compare addresses.
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(CheckSignal, NamesTheDurationAsTheReaderKnowsIt) {
  try {
    // The index is 0-based: the second duration is raw[1] here, where the default name would be
    // "duration 2".
    CheckSignal(IrSignal{0, {5, 0}}, "keymap", [](size_t index) {
      return "raw[" + std::to_string(index) + "]";
    });
    ADD_FAILURE() << "accepted";
  } catch (const DefinitionError& error) {
    EXPECT_EQ(std::string(error.what()),
              "keymap: raw[1] is a space of 0 microseconds: every pulse and "
              "space lasts at least 1 microsecond");
  }
  // The limits themselves pass.
  CheckSignal(IrSignal{38000, {26, 1, 500000, 10000000}, 99}, "limits");
  // Without a carrier a pulse may be as short as 1. Both calls stand outside a try, so a throw
  // fails the test.
  CheckSignal(IrSignal{0, {1, 1}}, "limits");
}

}  // namespace
}  // namespace zapline::ir
