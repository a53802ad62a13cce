#ifndef ZAPLINE_TESTING_LIRC_EMULATOR_SILENCES_H_
#define ZAPLINE_TESTING_LIRC_EMULATOR_SILENCES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/lirc_emulator/emulated_device.h"

namespace zapline::testing {

// How far the silences on air were off the definitions' spaces, each
// measured from when the light of one write ended to when the next began.
class Silences {
 public:
  void Add(const WriteRecord& before, const WriteRecord& after,
           uint32_t space_micros) {
    const int64_t light_end_ns = before.start_ns + before.SignalNs();
    errors_ns_.push_back(after.start_ns - light_end_ns -
                         int64_t{space_micros} * 1000);
  }

  // Within 1 ms, as far as the machine lets any program keep time. Its
  // scheduler is not real-time: under load a wake-up now and then comes
  // several ms late (up to 8 ms seen with every test running at once),
  // which no timing can help. A fault shows otherwise: sleeping from the
  // write's return instead of from the light's start puts the kernel's
  // tick rounding (up to 4 ms) into most silences, so at least half must
  // be within 1 ms; a silence not slept or slept twice is off by the whole
  // space (25 ms or more in these tests), so none may be off by 20 ms.
  void ExpectWithinAMillisecond() const {
    size_t close = 0;
    for (int64_t error : errors_ns_) {
      EXPECT_LT(std::abs(error), 20000000)
          << "a silence off by " << error << " ns";
      if (std::abs(error) <= 1000000) ++close;
    }
    std::string list;
    for (int64_t error : errors_ns_) list += " " + std::to_string(error);
    EXPECT_GE(close * 2, errors_ns_.size())
        << close << " of " << errors_ns_.size()
        << " silences within 1 ms; off by (ns):" << list;
  }

 private:
  std::vector<int64_t> errors_ns_;
};

}  // namespace zapline::testing

#endif  // ZAPLINE_TESTING_LIRC_EMULATOR_SILENCES_H_
