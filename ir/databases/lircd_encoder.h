#ifndef ZAPLINE_IR_DATABASES_LIRCD_ENCODER_H_
#define ZAPLINE_IR_DATABASES_LIRCD_ENCODER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ir/databases/lircd_remote.h"
#include "ir/ir_signal.h"

namespace zapline::ir::databases {

// How LIRC turns a button of a remote file into pulses and spaces.

// One frame: which of the button's codes, and whether it is a repeat frame
// (the remote's repeat pulse and space, or the full frame again).
struct LircFrame {
  size_t code = 0;
  bool repeat = false;
};
// Frames of one send: each follows the one before in the same write to the
// device while that one leaves less than 10 ms of silence (its gap, or
// what the frame leaves of it with CONST_LENGTH), and after that silence
// otherwise. Sends follow one another, each after the gap of its last
// frame.
using LircSend = std::vector<LircFrame>;

// The sends of one press as lircd 0.10 makes them ("irsend SEND_ONCE"):
// the frame and min_repeat repeats; for a button of several codes, the
// codes in turn as lircd sends them, as one write when the first frame
// leaves less than 10 ms of silence, which with CONST_LENGTH depends on
// the frame, and so on `toggle`, this press's toggle_bit_mask state.
std::vector<LircSend> LircPressSends(const LircRemote& remote,
                                     const LircButton& button,
                                     uint64_t toggle);
// The sends of "irsimsend -c COUNT", which leaves out min_repeat.
std::vector<LircSend> LircSimulatorSends(const LircRemote& remote,
                                         const LircButton& button, int count,
                                         uint64_t toggle);

// The toggle_bit_mask state before a remote's first press; each press
// flips it with the mask first (LircNextToggle), repeats within a press
// keep it.
uint64_t LircInitialToggle(const LircRemote& remote);
inline uint64_t LircNextToggle(const LircRemote& remote, uint64_t toggle) {
  return toggle ^ remote.toggle_bit_mask;
}

// Throws DatabaseError "FILE:LINE: ..." when LIRC could not send the
// remote at all: a protocol it has no encoder for, no timings (a remote
// for hardware decoders), a duration of 0 where one is needed,
// CONST_LENGTH without a gap. The buttons of a raw remote are left to
// EncodeLirc, each a recording of its own.
void CheckLircSendable(const LircRemote& remote, const std::string& file);

// The pulses and spaces of `sends` of `button`, each send ending on its
// gap, with the remote's carrier and duty cycle. `toggle` is this press's
// toggle_bit_mask state. Throws DatabaseError "FILE:LINE: ..." naming the
// button when the signal cannot be sent (a gap too short for
// CONST_LENGTH, a frame beyond LIRC's 256 values, a raw duration of 0, a
// pulse or space beyond the limits of ir_signal.h).
IrSignal EncodeLirc(const LircRemote& remote, const LircButton& button,
                    const std::vector<LircSend>& sends, uint64_t toggle,
                    const std::string& file);

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_LIRCD_ENCODER_H_
