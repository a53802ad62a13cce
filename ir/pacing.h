#ifndef ZAPLINE_IR_PACING_H_
#define ZAPLINE_IR_PACING_H_

// A run's presses at a receiver's pace: what a receiver needs between
// presses so that each is a new press to it. Only the decisions are here;
// transmitters/paced_presses.h sends by them.

#include <cstdint>
#include <vector>

#include "ir/ir_signal.h"

namespace zapline::ir {

// Follows the presses of one run. Each press is a new press to a
// receiver:
//  - the toggle goes out flipped from press to press (false on the run's
//    first), for the encoder to use (ir::protocols::EncodeScancode);
//  - a press of the same frame as the one before (no toggle told them
//    apart: a protocol without one, a recording, a LIRC remote without
//    toggle bits) first waits until the receiver's hold of that one is
//    over (IrSignal::hold_micros, counted from its last pulse, so a DELAY
//    in between counts); any other press follows at once, after the last
//    one's own frame period or gap;
//  - the run ends when the hold of its last press is over, so that the
//    next run's first press is a new one too, whatever it is.
class PressPacer {
 public:
  // The toggle of the next press.
  bool Toggle() const { return toggle_; }
  // How long after the last press's last pulse `next` may begin: that
  // press's hold when `next` is the same frame, else 0.
  uint32_t QuietBefore(const IrSignal& next) const;
  // Notes a press as sent.
  void Pressed(const IrSignal& signal);
  // How long after the last press's last pulse the run may end: its hold;
  // 0 when nothing was pressed.
  uint32_t QuietAtEnd() const { return presses_ ? last_hold_micros_ : 0; }
  // How many presses were sent.
  int Presses() const { return presses_; }

 private:
  bool toggle_ = false;
  int presses_ = 0;
  // The last press: its pulses and spaces less the silence after it, which
  // is what a receiver decodes (the carrier it does not tell apart).
  std::vector<uint32_t> last_frame_;
  uint32_t last_hold_micros_ = 0;
};

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_PACING_H_
