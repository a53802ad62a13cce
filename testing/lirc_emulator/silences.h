#ifndef ZAPLINE_TESTING_LIRC_EMULATOR_SILENCES_H_
#define ZAPLINE_TESTING_LIRC_EMULATOR_SILENCES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/lirc_emulator/emulated_device.h"

namespace zapline::peers {

// The device tests of timing use: a kernel of HZ=100, whose writes return
// up to 10 ms after their light ended. A sender that timed its silences
// from a write's return would add that much to them.
inline DeviceBehaviour CoarseTickDevice(DeviceBehaviour behaviour = {}) {
  behaviour.tick_micros = 10000;
  return behaviour;
}

// How far the silences on air were off the definitions' spaces, each from
// when the light of one write ended to when the next began.
//
// The machine is not real-time: under load a sender now and then wakes
// late, by up to 25 ms seen with three busy processes per core. That only
// ever lengthens the one silence it falls in. The faults look otherwise:
// - a silence left out or slept short shortens it: none may be shorter
//   than its space by more than 1 ms;
// - sleeping from the write's return instead of to a deadline from the
//   light's start lengthens every silence by the device's rounding of the
//   write to its tick: of the silences after writes rounded up by 2 ms or
//   more, at least a quarter must be shorter than half that rounding
//   (with such a fault none is);
// - a silence slept twice or from the wrong press is off by a whole space:
//   none may be longer by 50 ms, more than any late wake-up seen.
class Silences {
 public:
  explicit Silences(const DeviceBehaviour& device)
      : tick_micros_(device.tick_micros ? device.tick_micros : 1) {}

  // A silence the sender times from the light's start, as ours does: from
  // when it read the clock for it, just before the write (a write held up
  // after that by the scheduler starts late, which is not the sender's).
  void Add(const WriteRecord& before, const WriteRecord& after,
           uint32_t space_micros) {
    const int64_t light_micros = before.SignalNs() / 1000;
    const int64_t rounded =
        (light_micros + tick_micros_ - 1) / tick_micros_ * tick_micros_;
    Record(after.start_ns - (before.clock_read_ns + before.SignalNs()),
           space_micros, (rounded - light_micros) * 1000);
  }

  // A silence the sender sleeps after the write returned, as ir-ctl does
  // between files: measured from that return.
  void AddAfterReturn(const WriteRecord& before, const WriteRecord& after,
                      uint32_t space_micros) {
    Record(after.start_ns - before.end_ns, space_micros, 0);
  }

  void Expect() const {
    std::string list;
    size_t rounded = 0, before_rounding = 0;
    for (const Silence& silence : silences_) {
      list += " " + std::to_string(silence.error_ns);
      EXPECT_GE(silence.error_ns, -1000000)
          << "a silence " << -silence.error_ns << " ns shorter than its space";
      EXPECT_LT(silence.error_ns, 50000000)
          << "a silence " << silence.error_ns << " ns longer than its space";
      if (silence.rounding_ns >= 2000000) {
        ++rounded;
        if (silence.error_ns * 2 < silence.rounding_ns) ++before_rounding;
      }
    }
    EXPECT_GE(rounded, 4u) << "too few silences to tell a sender timing "
                              "from the write's return by";
    EXPECT_GE(before_rounding * 4, rounded)
        << "only " << before_rounding << " of " << rounded
        << " silences after writes the device rounded up by 2 ms or more "
           "ended before half that rounding: timed from the write's "
           "return? off by (ns):"
        << list;
  }

 private:
  struct Silence {
    int64_t error_ns;     // on air less the space
    int64_t rounding_ns;  // how much later the write before returned
  };

  void Record(int64_t silence_ns, uint32_t space_micros, int64_t rounding) {
    silences_.push_back({silence_ns - int64_t{space_micros} * 1000, rounding});
  }

  int64_t tick_micros_;
  std::vector<Silence> silences_;
};

}  // namespace zapline::peers

#endif  // ZAPLINE_TESTING_LIRC_EMULATOR_SILENCES_H_
