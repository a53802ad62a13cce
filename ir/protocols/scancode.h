#ifndef ZAPLINE_IR_PROTOCOLS_SCANCODE_H_
#define ZAPLINE_IR_PROTOCOLS_SCANCODE_H_

#include <string>

#include "ir/ir_signal.h"

namespace zapline::ir::protocols {

// Whether a definition text is a scancode, "PROTOCOL:SCANCODE" as
// ir-keytable shows it and ir-ctl -S takes it ("nec:0x0401"): a name of
// letters, digits, '_', '-' or ' ' and a colon. The protocol need not be
// known: ParseScancode says what is wrong with it.
bool LooksLikeScancode(const std::string& text);

// "PROTOCOL:SCANCODE" (blanks around either part are ignored), the
// scancode hexadecimal with 0x, octal with a leading 0, otherwise decimal,
// at most 0xffffffff, as ir-ctl reads it; "PROTOCOL:SCANCODE*FRAMES"
// (sony12:0x10015*5) asks for a press of that many frames, 1 to
// kMaxPressFrames, in place of the protocol's own. Encoded by EncodeScancode
// (ir/protocols/protocols.h) with the press's `toggle`. Throws
// DefinitionError saying what is wrong.
IrSignal ParseScancode(const std::string& text, bool toggle = false);

// A signal definition text in any of its forms: a scancode, or a
// recording as ParseRecording (ir/definition.h) reads it, which says what
// the forms are. `toggle` is the press's toggle for a scancode (see
// EncodeScancode): whoever sends a run's presses flips it from press to
// press. A recording is sent as it was recorded, whatever `toggle` is.
// Throws DefinitionError.
IrSignal ParseDefinition(const std::string& text, bool toggle = false);

}  // namespace zapline::ir::protocols

#endif  // ZAPLINE_IR_PROTOCOLS_SCANCODE_H_
