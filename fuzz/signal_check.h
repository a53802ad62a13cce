#ifndef ZAPLINE_FUZZ_SIGNAL_CHECK_H_
#define ZAPLINE_FUZZ_SIGNAL_CHECK_H_

#include <cstdlib>

#include "ir/ir_signal.h"

// What every parsed signal promises the transmitters (ir_signal.h): pulse
// first, a space last, no zero length, every length and the carrier within
// the limits. Aborts, so that the fuzzer keeps the input, when one fails.
inline void CheckSignal(const zapline::ir::IrSignal& signal) {
  using namespace zapline::ir;
  const auto& d = signal.durations;
  if (d.empty() || d.size() % 2 != 0) std::abort();
  for (size_t i = 0; i < d.size(); ++i) {
    if (d[i] == 0) std::abort();
    if (i % 2 == 0 && d[i] > kMaxPulseMicros) std::abort();
  }
  if (signal.carrier_hz != 0 &&
      (signal.carrier_hz < kMinCarrierHz || signal.carrier_hz > kMaxCarrierHz))
    std::abort();
}

#endif  // ZAPLINE_FUZZ_SIGNAL_CHECK_H_
