/*
 * Tests the cutting of signals as plain data, with no device. Tables pair small signals with the
 * exact writes or the exact message expected, and two further tests run longer signals against
 * both the 1023 and the 255 value limit. The expectations are worked out from the constants in the
 * header, so changing a limit there moves the cuts expected here.
 */
#include "ir/transmitters/lirc_writes.h"

#include <gtest/gtest.h>

#include <numeric>

#include "ir/ir_signal.h"

namespace zapline::ir::transmitters {
namespace {

using Values = std::vector<uint32_t>;
using Writes = std::vector<LircWrite>;

TEST(CutIntoWrites, CutsOnlyWhereItMust) {
  struct Case {
    const char* what;
    Values durations;
    Writes writes;
  };
  // In the longest-space case four pulses and the spaces between them make 490 ms and a fifth
  // would make 610, so the search stops and goes back to the 50 ms space. In the equal-spaces case
  // three pulses make 360 ms and the fourth 590; the third 30 ms space wins the tie.
  const Case cases[] = {
      {"a short press is one write; its last space is slept",
       {9000, 4500, 560, 40000}, {{{9000, 4500, 560}, 40000}}},
      {"nothing to sleep after a signal that ends on a pulse",
       {9000, 4500, 560}, {{{9000, 4500, 560}, 0}}},
      {"nothing at all", {}, {}},
      {"exactly 500 ms fits one write",
       {200000, 100000, 200000, 7}, {{{200000, 100000, 200000}, 7}}},
      {"one microsecond more is cut at its only space",
       {200000, 100001, 200000, 7}, {{{200000}, 100001}, {{200000}, 7}}},
      {"a space longer than a write is slept between writes",
       {300000, 2000000, 300000, 1000},
       {{{300000}, 2000000}, {{300000}, 1000}}},
      {"at the longest space within reach, not where the budget ends",
       {100000, 20000, 100000, 50000, 100000, 20000, 100000, 20000, 100000},
       {{{100000, 20000, 100000}, 50000},
        {{100000, 20000, 100000, 20000, 100000}, 0}}},
      {"equal spaces: the later one, so fewer writes",
       {100000, 30000, 100000, 30000, 100000, 30000, 200000},
       {{{100000, 30000, 100000, 30000, 100000}, 30000}, {{200000}, 0}}},
      {"a 10 ms space may be cut at; a short one past it is not",
       {200000, 10000, 200000, 560, 200000},
       {{{200000}, 10000}, {{200000, 560, 200000}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CutIntoWrites(c.durations), c.writes);
  }
}

// Sixteen NEC-like frames (1.7 s, 1088 values) on either kind of kernel:
// every write within the count and 500 ms, every cut at a frame gap, and
// the writes with their silences give back the whole signal.
TEST(CutIntoWrites, LongSignalsAreCutAtFrameGapsWithinEitherKernelsCount) {
  // A frame is 68 values lasting 102.33 ms, of which the closing gap is 40 ms.
  Values frame = {9000, 4500};
  for (int bit = 0; bit < 32; ++bit) {
    frame.push_back(560);
    frame.push_back(bit % 3 ? 560 : 1690);
  }
  frame.push_back(560);
  frame.push_back(40000);
  Values durations;
  for (int i = 0; i < 16; ++i)
    durations.insert(durations.end(), frame.begin(), frame.end());

  for (size_t max_values : {kMaxValuesPerWrite, kOldKernelMaxValuesPerWrite}) {
    SCOPED_TRACE(max_values);
    const Writes writes = CutIntoWrites(durations, max_values);
    // With 1023 values the time decides: five frames without their last gap take 471.65 ms and a
    // sixth does not fit, so the 16 go as 5, 5, 5 and 1. With 255 the count decides: three frames
    // are 203 values and four would be 271, giving five writes of three frames and one of a single
    // frame.
    EXPECT_EQ(writes.size(), max_values == 255 ? 6u : 4u);
    Values joined;
    for (const LircWrite& write : writes) {
      EXPECT_LE(write.values.size(), max_values);
      EXPECT_LE(std::accumulate(write.values.begin(), write.values.end(),
                                uint64_t{0}),
                kMaxWriteMicros);
      // n whole frames without the last gap are 68n - 1 values, so the remainder has to be 67;
      // another one means a cut inside a frame.
      EXPECT_EQ(write.values.size() % frame.size(), frame.size() - 1);
      EXPECT_EQ(write.gap_after_micros, 40000u);
      joined.insert(joined.end(), write.values.begin(), write.values.end());
      joined.push_back(write.gap_after_micros);
    }
    EXPECT_EQ(joined, durations);
  }
}

// The limit itself: a signal of exactly as many values as one write may
// hold goes out in that write, however short its spaces; one pulse and
// space more cannot.
TEST(CutIntoWrites, AWriteHoldsExactlyItsCount) {
  for (size_t max_values : {kMaxValuesPerWrite, kOldKernelMaxValuesPerWrite}) {
    SCOPED_TRACE(max_values);
    Values durations(max_values, 100);
    // This space is slept, so it does not count towards the limit. Even 1023 values of 100 us last
    // only 102.3 ms, which leaves the count as the one limit in play.
    durations.push_back(40000);
    const Writes writes = CutIntoWrites(durations, max_values);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].values, Values(max_values, 100));
    EXPECT_EQ(writes[0].gap_after_micros, 40000u);
    // Now there are max_values + 2 values ending on a pulse, and no space is long enough to cut
    // at.
    durations.back() = 100;
    durations.push_back(100);
    EXPECT_THROW(CutIntoWrites(durations, max_values), TransmitError);
  }
}

TEST(CutIntoWrites, RefusesWhatNoWriteCanCarryWithTheReason) {
  struct Case {
    Values durations;
    const char* message;
  };
  Values frames;  // 600 ms of 560 us marks and spaces: nowhere to cut
  for (int i = 0; i < 536; ++i) frames.push_back(560);
  frames.push_back(9999);
  for (int i = 0; i < 536; ++i) frames.push_back(560);
  // Values are numbered from 1 in the messages, and positions add up what went before: 9000 + 4500
  // gives 13.5 ms. The last signal is first cut at its 20 ms space, so the second write begins at
  // 420 ms; from there 100000 + 560 + 400000 is 560 us too long, the 560 us space is too short to
  // cut at, and the final 30 ms space is no candidate.
  const Case cases[] = {
      {{9000, 4500, 500001, 100},
       "the signal's pulse at 13.5 ms (value 3) lasts 500.001 ms, longer "
       "than the 500 ms one LIRC write can send: shorten it"},
      {{100, 0, 100, 100},
       "the signal's space at 0.1 ms (value 2) lasts 0 microseconds, which "
       "a LIRC device refuses: remove it from the definition"},
      {{100, 200, 0},
       "the signal's pulse at 0.3 ms (value 3) lasts 0 microseconds, which "
       "a LIRC device refuses: remove it from the definition"},
      {frames,
       "the signal cannot be cut into LIRC writes: from 0 ms on, as far as "
       "one write reaches (1023 values, 500 ms), it has no space of 10 ms or "
       "more to cut at without changing its timing; shorten the definition "
       "or give it such a gap, for example between repeated frames"},
      {{400000, 20000, 100000, 560, 400000, 30000},
       "the signal cannot be cut into LIRC writes: from 420 ms on, as far as "
       "one write reaches (1023 values, 500 ms), it has no space of 10 ms or "
       "more to cut at without changing its timing; shorten the definition "
       "or give it such a gap, for example between repeated frames"},
  };
  for (const Case& c : cases) {
    try {
      CutIntoWrites(c.durations);
      ADD_FAILURE() << "cut: " << c.message;
    } catch (const TransmitError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace zapline::ir::transmitters
