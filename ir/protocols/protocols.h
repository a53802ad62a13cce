#ifndef ZAPLINE_IR_PROTOCOLS_PROTOCOLS_H_
#define ZAPLINE_IR_PROTOCOLS_PROTOCOLS_H_

// The protocol encoders: a protocol and scancode into the pulses and
// spaces the kernel's own encoder sends for them (this header; the
// frame of each protocol family in protocol_*.cc), the parametric
// protocols of kernel keymaps (parametric_protocols.h), and the scancode
// text "PROTOCOL:SCANCODE" with ParseDefinition, which reads every
// definition text (scancode.h). This room uses only the signal (ir/);
// the databases use it, the transmitters do not.

#include <cstdint>
#include <string>

#include "ir/ir_signal.h"

namespace zapline::ir::protocols {

// The consumer IR protocols a scancode can be given in, under the names
// the kernel and ir-ctl use: rc5, rc5x_20, rc5_sz, jvc, sony12, sony15,
// sony20, nec, necx, nec32, sanyo, rc6_0, rc6_6a_20, rc6_6a_24, rc6_6a_32,
// rc6_mce, sharp, imon, rc_mm_12, rc_mm_24, rc_mm_32.
//
// Names are matched as ir-ctl matches them: case does not matter and
// '_', '-' and ' ' are ignored, so "rc-5-sz", "RC5_SZ" and "rc5sz" are
// one protocol (keymaps spell them with hyphens).
bool IsProtocolName(const std::string& name);

// The names above in the kernel's spelling and that order, for messages:
// "rc5, rc5x_20, ..., rc_mm_32".
std::string ScancodeProtocolNames();

// `name` as ir-ctl compares protocol names: lower case, without '_', '-'
// and ' '.
std::string FoldedProtocolName(const std::string& name);

// The kernel's spelling of the protocol `name` names ("rc5_sz" for
// "rc-5-sz"), or null when it names none of the protocols above. The text
// lives as long as the program.
const char* KernelProtocolName(const std::string& name);

// The scancode bits `protocol` carries (0x1f7f for rc5: address in bits
// 12-8, command in bits 6-0). ir-ctl's -K sends a keymap's scancode with
// the other bits dropped; EncodeScancode refuses them. Throws
// DefinitionError for an unknown protocol.
uint32_t ScancodeMask(const std::string& protocol);

// The least silence after a frame of `protocol` before the kernel's
// decoder takes it as complete, and the kernel's hold of its key after it
// (HoldMicros of its repeat period): the shortest a receiver needs between
// presses of other frames and of the same frame. Throws DefinitionError
// for an unknown protocol.
uint32_t DecoderGapMicros(const std::string& protocol);
uint32_t ProtocolHoldMicros(const std::string& protocol);

// One press of `scancode` in `protocol`: its frames as the kernel's own
// encoder builds each, at the protocol's carrier. The durations alternate
// pulse and space, beginning with a pulse; the final space is the silence
// before the next frame may begin (the protocol's frame period, and at
// least the gap its decoders wait for).
//
// `toggle` is the press's toggle: false on a run's first press, flipped
// from press to press, as a remote and lircd flip it. Where the protocol
// has a toggle bit (RC-5 and its forms, RC-6 mode 0's trailer bit, bit 15
// of an MCE frame, flipped from the scancode as given) it goes out with
// it, so that the same button pressed twice is two frames to a receiver.
// The others send the same frame either way. The signal's hold_micros is
// HoldMicros (ir/ir_signal.h) of the kernel's repeat period for the
// protocol: how long a receiver holds the button after this frame.
// Throws DefinitionError for an unknown protocol, and for a scancode with
// bits outside the protocol's (the message gives the range).
//
// A press is `frames` frames, each followed by its silence, as a remote
// sends them while its button is held; 0 takes the protocol's own count
// (PressFrames). Throws DefinitionError for a count outside 1 to
// kMaxPressFrames.
IrSignal EncodeScancode(const std::string& protocol, uint64_t scancode,
                        bool toggle = false, int frames = 0);

// The frames one press of `protocol` sends: 3 for the Sony protocols, as
// Sony remotes send them, 1 for every other. Throws DefinitionError for an
// unknown protocol.
int PressFrames(const std::string& protocol);

// The most frames a definition may ask for: ten frames of any protocol
// fit the kernel's writes (a Sony press of ten is 450 ms, within one).
inline constexpr int kMaxPressFrames = 10;

}  // namespace zapline::ir::protocols

#endif  // ZAPLINE_IR_PROTOCOLS_PROTOCOLS_H_
