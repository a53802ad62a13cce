#include "ir/lirc_writes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace zapline::ir {
namespace {

using Values = std::vector<uint32_t>;

TEST(CutIntoWrites, ShortSignalsAreOneWriteAndTheirLastSpaceIsSlept) {
  EXPECT_EQ(CutIntoWrites({9000, 4500, 560, 40000}),
            (std::vector<LircWrite>{{{9000, 4500, 560}, 40000}}));
  // Nothing to sleep after a signal that ends on a pulse.
  EXPECT_EQ(CutIntoWrites({9000, 4500, 560}),
            (std::vector<LircWrite>{{{9000, 4500, 560}, 0}}));
  EXPECT_EQ(CutIntoWrites({}), std::vector<LircWrite>{});
}

TEST(CutIntoWrites, ALongSpaceIsSleptBetweenWrites) {
  // 300 ms + 300 ms of pulses cannot share one 500 ms write.
  EXPECT_EQ(CutIntoWrites({300000, 2000000, 300000, 1000}),
            (std::vector<LircWrite>{{{300000}, 2000000}, {{300000}, 1000}}));
  // Exactly 500 ms fits.
  EXPECT_EQ(CutIntoWrites({200000, 100000, 200000, 7}),
            (std::vector<LircWrite>{{{200000, 100000, 200000}, 7}}));
  EXPECT_EQ(CutIntoWrites({200000, 100001, 200000, 7}),
            (std::vector<LircWrite>{{{200000}, 100001}, {{200000}, 7}}));
}

// Many short pulses: every write within the count, odd, ending on a pulse,
// and the writes with their gaps give back the whole signal.
TEST(CutIntoWrites, ManyValuesAreCutWithinTheKernelsCount) {
  Values durations;
  for (uint32_t i = 0; i < 1500; ++i) durations.push_back(100 + i % 7);
  const std::vector<LircWrite> writes = CutIntoWrites(durations);
  ASSERT_EQ(writes.size(), 3u);
  Values joined;
  for (const LircWrite& write : writes) {
    EXPECT_LE(write.values.size(), kMaxValuesPerWrite);
    EXPECT_EQ(write.values.size() % 2, 1u);
    EXPECT_LE(std::accumulate(write.values.begin(), write.values.end(),
                              uint64_t{0}),
              kMaxWriteMicros);
    joined.insert(joined.end(), write.values.begin(), write.values.end());
    joined.push_back(write.gap_after_micros);
  }
  EXPECT_EQ(writes[0].values.size(), 511u);
  EXPECT_EQ(writes[1].values.size(), 511u);
  EXPECT_EQ(writes[2].values.size(), 1500u - 2 * 512 - 1);
  EXPECT_EQ(joined, durations);
}

TEST(CutIntoWrites, RefusesAPulseNoWriteCanCarry) {
  EXPECT_THROW(CutIntoWrites({500001, 100}), std::invalid_argument);
  EXPECT_THROW(CutIntoWrites({100, 100, 0, 100}), std::invalid_argument);
}

}  // namespace
}  // namespace zapline::ir
