#ifndef ZAPLINE_IR_SIGNAL_CHECK_H_
#define ZAPLINE_IR_SIGNAL_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ir/ir_signal.h"

namespace zapline::ir {

// The shortest pulse or space: the kernel refuses a write holding a 0, and
// ir-ctl a value below 1 (both count in whole microseconds).
inline constexpr uint32_t kMinDurationMicros = 1;

// The shortest pulse a transmitter can send at `carrier_hz`: one carrier
// cycle, in whole microseconds rounded down (26 at 38000 Hz), since a
// modulated pulse is made of whole cycles; kMinDurationMicros unmodulated.
uint32_t MinPulseMicros(uint32_t carrier_hz);

// Names duration `index` (0-based) of a signal for a message, as its
// reader knows it: "word 6 (0001)", "value 3 (pulse 0)".
using DurationName = std::function<std::string(size_t index)>;

// What every signal a reader makes promises the transmitters: a carrier of
// 0 (unmodulated) or within kMinCarrierHz..kMaxCarrierHz, a duty cycle of
// 0 (none given) or 1-99, at least one pulse, pulse first and a space
// last, every pulse from MinPulseMicros to kMaxPulseMicros and every space
// from kMinDurationMicros to kMaxSpaceMicros. Every reader of definitions,
// encoder and database reader calls it on what it made, so nothing it
// refuses is ever sent or captured.
// Throws DefinitionError "FORM: ..." naming the duration at fault through
// `name`, or as "duration N" when none is given.
void CheckSignal(const IrSignal& signal, const std::string& form,
                 const DurationName& name = nullptr);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_SIGNAL_CHECK_H_
