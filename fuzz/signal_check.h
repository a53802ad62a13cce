#ifndef ZAPLINE_FUZZ_SIGNAL_CHECK_H_
#define ZAPLINE_FUZZ_SIGNAL_CHECK_H_

#include <cstdlib>
#include <string>

#include "ir/definition.h"
#include "ir/ir_signal.h"
#include "ir/protocols/scancode.h"
#include "ir/signal_check.h"

// What every parsed signal promises the transmitters (ir/signal_check.h),
// restated here so that a reader that forgot the shared check is caught:
// pulse first, a space last, no length below what a transmitter sends,
// every length, the carrier and the duty cycle within the limits. Then the
// signal must pass the shared check and read back from its definition text
// unchanged. Aborts, so that the fuzzer keeps the input, when one fails.
inline void CheckSignal(const zapline::ir::IrSignal& signal) {
  namespace ir = zapline::ir;
  const auto& d = signal.durations;
  if (d.empty() || d.size() % 2 != 0) std::abort();
  const uint32_t cycle =
      signal.carrier_hz == 0 ? 1 : 1000000 / signal.carrier_hz;
  for (size_t i = 0; i < d.size(); ++i) {
    if (d[i] == 0) std::abort();
    if (i % 2 == 0 && (d[i] < cycle || d[i] > ir::kMaxPulseMicros))
      std::abort();
    if (i % 2 != 0 && d[i] > ir::kMaxSpaceMicros) std::abort();
  }
  if (signal.carrier_hz != 0 && (signal.carrier_hz < ir::kMinCarrierHz ||
                                 signal.carrier_hz > ir::kMaxCarrierHz))
    std::abort();
  if (signal.duty_cycle_percent > 99) std::abort();
  try {
    ir::CheckSignal(signal, "parsed signal");
    if (!(ir::protocols::ParseDefinition(ir::FormatDefinition(signal)) ==
          signal))
      std::abort();
  } catch (const ir::DefinitionError&) {
    std::abort();
  }
}

// "FILE:LINE: ..." with a line of at least 1: a refusal that names where.
inline bool NamesFileAndLine(const std::string& message,
                             const std::string& file) {
  if (message.rfind(file + ":", 0) != 0) return false;
  size_t at = file.size() + 1;
  const size_t digits = at;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9')
    ++at;
  return at > digits && message[digits] != '0' &&
         message.compare(at, 2, ": ") == 0;
}

#endif  // ZAPLINE_FUZZ_SIGNAL_CHECK_H_
