/*
 * Checks a signal against the limits of what can be sent and throws DefinitionError at the first
 * breach. CheckSignal looks at the carrier, the duty cycle and the length of the list before the
 * single durations, whose lower limit for pulses MinPulseMicros works out from the carrier. The
 * signal itself is left unchanged.
 */
#include "ir/signal_check.h"

namespace zapline::ir {

uint32_t MinPulseMicros(uint32_t carrier_hz) {
  // An unmodulated signal has no cycle, and the division below needs a nonzero carrier.
  if (carrier_hz == 0) return kMinDurationMicros;
  const uint32_t cycle = 1000000 / carrier_hz;
  // Above 1 MHz the division gives 0, so the floor of 1 takes over.
  return cycle > kMinDurationMicros ? cycle : kMinDurationMicros;
}

void CheckSignal(const IrSignal& signal, const std::string& form,
                 const DurationName& name) {
  const uint32_t carrier = signal.carrier_hz;
  if (carrier != 0 && (carrier < kMinCarrierHz || carrier > kMaxCarrierHz))
    throw DefinitionError(form + ": carrier " + std::to_string(carrier) +
                          " Hz is outside " + std::to_string(kMinCarrierHz) +
                          " to " + std::to_string(kMaxCarrierHz) +
                          " Hz (carrier 0 means unmodulated)");
  if (signal.duty_cycle_percent > 99)
    throw DefinitionError(form + ": a duty cycle of " +
                          std::to_string(signal.duty_cycle_percent) +
                          " % is outside 1 to 99 %");
  const std::vector<uint32_t>& durations = signal.durations;
  // An empty list has an even size and would pass the next test.
  if (durations.empty()) throw DefinitionError(form + ": no pulses");
  if (durations.size() % 2 != 0)
    throw DefinitionError(form +
                          ": it ends on a pulse, without the silence after "
                          "it that keeps it apart from the next press");
  const uint32_t shortest_pulse = MinPulseMicros(carrier);
  for (size_t i = 0; i < durations.size(); ++i) {
    const bool pulse = i % 2 == 0;
    const uint32_t micros = durations[i];
    // Only pulses depend on the carrier: at 38000 Hz a pulse needs 26 microseconds, while a space
    // of 1 passes.
    const uint32_t shortest = pulse ? shortest_pulse : kMinDurationMicros;
    const uint32_t longest = pulse ? kMaxPulseMicros : kMaxSpaceMicros;
    if (micros >= shortest && micros <= longest) continue;
    const std::string what =
        (name ? name(i) : "duration " + std::to_string(i + 1)) + " is a " +
        (pulse ? "pulse" : "space") + " of " + std::to_string(micros) +
        " microseconds";
    if (micros > longest)
      throw DefinitionError(
          form + ": " + what + ", longer than the " + std::to_string(longest) +
          (pulse ? " a LIRC transmitter sends in one piece"
                 : " (10 s) allowed between pulses"));
    // Zero is caught here first, so what reaches the last throw is a pulse of at least 1
    // microsecond but under one cycle, such as 25 at 38000 Hz.
    if (micros < kMinDurationMicros)
      throw DefinitionError(form + ": " + what +
                            ": every pulse and space lasts at least 1 "
                            "microsecond");
    throw DefinitionError(form + ": " + what + ", shorter than one cycle (" +
                          std::to_string(shortest) + " microseconds) of its " +
                          std::to_string(carrier) +
                          " Hz carrier: no transmitter sends less");
  }
}

}  // namespace zapline::ir
