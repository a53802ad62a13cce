#include "platform/os.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The fakes only record pauses, so the system's own is timed once. A lower
// bound only: a busy machine may make it longer, never shorter.
TEST(SystemOs, SleepPausesAtLeastAsLongAsAsked) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
#ifdef _WIN32
  // Windows may wake a pause up to one clock tick early.
  const milliseconds kEarly(16);
#else
  const milliseconds kEarly(0);
#endif
  const steady_clock::time_point start = steady_clock::now();
  zapline::SystemOs().Sleep(100);
  EXPECT_GE(steady_clock::now() - start, milliseconds(100) - kEarly);
}

}  // namespace
