#ifndef ZAPLINE_IR_DEFINITION_H_
#define ZAPLINE_IR_DEFINITION_H_

#include <string>

#include "ir/ir_signal.h"

namespace zapline::ir {

// A recorded signal's definition text (docs/signal-database.md describes
// the forms):
//  - Pronto hex, learned codes only: "0000 006D 0022 0002 0156 00AB ..."
//    (0000 modulated, 0100 unmodulated; the carrier 1000000 / (f x
//    0.241246) Hz from the frequency word f, to the nearest 100 Hz; the
//    once sequence is sent, or the repeat sequence when there is no once
//    sequence);
//  - raw timing in microseconds, in any of the forms ir-ctl reads and
//    writes, so that what `ir-ctl -r` records can be pasted as it is:
//    "+9000 -4500 +560 ...", bare alternating "9000 4500 560 ...", or the
//    keywords "pulse 9000", "space 4500", "timeout 125000" (a space),
//    each beginning with a pulse (a leading keyword space, a recording's
//    silence before it, is left out as ir-ctl leaves it out); "carrier N"
//    (Hz) and "duty_cycle N" (percent) anywhere; keywords in any case.
// The words of both Pronto and raw timing are parted by blanks, line
// breaks or commas; "#" and "//" begin a comment to the line's end.
// A text whose words are all four hexadecimal digits is Pronto hex, as is
// one that begins with such a word and has others raw timing cannot hold;
// any other text of numbers and keywords is raw timing. Every signal is
// held to CheckSignal (ir/signal_check.h). Throws DefinitionError.
// The third form, a scancode, needs the encoders: ParseDefinition
// (ir/protocols/scancode.h) reads all three.
IrSignal ParseRecording(const std::string& text);

// The text with each comment ("#" or "//" to the line's end, as ir-ctl
// writes and reads them) blanked out, so positions stay where they were.
std::string WithoutComments(const std::string& text);

// Raw timing alone, as ParseRecording reads it. `ends_on_pulse`, when
// given, tells whether the text's last value was a pulse, so that the
// silence after it is the one added here.
IrSignal ParseRawTiming(const std::string& text,
                        bool* ends_on_pulse = nullptr);

// The raw timing text of a signal that CheckSignal accepts, which
// ParseRecording reads back to the same signal, carrier and duty cycle
// included: "carrier 38000 duty_cycle 33 +9000 -4500 +560 -40000" (no
// duty_cycle when the signal gives none). Throws DefinitionError for a
// signal that CheckSignal refuses.
std::string FormatDefinition(const IrSignal& signal);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_DEFINITION_H_
