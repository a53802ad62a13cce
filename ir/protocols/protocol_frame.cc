/*
 * Pulses and spaces all pass through Add, which keeps durations_ alternating from a pulse at index
 * 0, so its size alone tells the kind of the last entry.
 */
#include "ir/protocols/protocol_frame.h"

#include <utility>

namespace zapline::ir::protocols {

void FrameBuilder::Add(bool pulse, uint32_t micros) {
  if (micros == 0) return;
  const bool last_is_pulse = durations_.size() % 2 == 1;
  if (durations_.empty() && !pulse) return;
  if (!durations_.empty() && last_is_pulse == pulse) {
    durations_.back() += micros;
  } else {
    durations_.push_back(micros);
  }
}

void FrameBuilder::PulseDistance(uint32_t value, int count, bool lsb_first,
                                 uint32_t pulse, uint32_t space_0,
                                 uint32_t space_1) {
  for (int i = 0; i < count; ++i) {
    const int bit = lsb_first ? i : count - 1 - i;
    Pulse(pulse);
    Space((value >> bit) & 1 ? space_1 : space_0);
  }
}

void FrameBuilder::Biphase(uint32_t value, int count, uint32_t half,
                           bool one_pulse_first) {
  for (int bit = count - 1; bit >= 0; --bit) {
    // With one_pulse_first false, bits 1 then 0 at half 889 give space 889, pulse 1778, space 889.
    const bool pulse_first = (((value >> bit) & 1) != 0) == one_pulse_first;
    Add(pulse_first, half);
    Add(!pulse_first, half);
  }
}

std::vector<uint32_t> FrameBuilder::Finish() {
  // An even size ends on a space; zero is even too, and pop_back on an empty vector is undefined.
  if (durations_.size() % 2 == 0 && !durations_.empty()) durations_.pop_back();
  return std::move(durations_);
}

}  // namespace zapline::ir::protocols
