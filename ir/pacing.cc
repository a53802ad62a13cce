/*
 * Keeps the last press's frame, without its closing silence, and its hold, from which the quiet
 * before the next press follows.
 */
#include "ir/pacing.h"

#include <algorithm>

namespace zapline::ir {

namespace {

bool SameFrame(const std::vector<uint32_t>& frame, const IrSignal& signal) {
  // A stored {9000, 4500, 560} matches {9000, 4500, 560, 40000} whatever that last space is.
  return !signal.durations.empty() &&
         frame.size() + 1 == signal.durations.size() &&
         std::equal(frame.begin(), frame.end(), signal.durations.begin());
}

}  // namespace

uint32_t PressPacer::QuietBefore(const IrSignal& next) const {
  return presses_ && SameFrame(last_frame_, next) ? last_hold_micros_ : 0;
}

void PressPacer::Pressed(const IrSignal& signal) {
  last_frame_.assign(signal.durations.begin(),
                     signal.durations.empty() ? signal.durations.begin()
                                              : signal.durations.end() - 1);
  last_hold_micros_ = signal.hold_micros;
  ++presses_;
  toggle_ = !toggle_;
}

}  // namespace zapline::ir
