#ifndef ZAPLINE_IR_DEFINITION_H_
#define ZAPLINE_IR_DEFINITION_H_

#include <string>

#include "ir/ir_signal.h"

namespace zapline::ir {

// A signal definition text, in either of two forms (docs/signal-database.md
// describes both):
//  - Pronto hex, learned codes only: "0000 006D 0022 0002 0156 00AB ..."
//    (0000 modulated, 0100 unmodulated; the carrier 1000000 / (f x
//    0.241246) Hz from the frequency word f, to the nearest 100 Hz; the
//    once sequence is sent, or the repeat sequence when there is no once
//    sequence);
//  - raw timing in microseconds: "[carrier 38000] +9000 -4500 +560 ...",
//    pulses with +, spaces with -, alternating, beginning with a pulse.
// A text whose first word is "carrier" or begins with + or - is raw
// timing; any other text is read as Pronto hex. Throws DefinitionError.
IrSignal ParseDefinition(const std::string& text);

IrSignal ParsePronto(const std::string& text);
IrSignal ParseRawTiming(const std::string& text);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_DEFINITION_H_
