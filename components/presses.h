#ifndef ZAPLINE_COMPONENTS_PRESSES_H_
#define ZAPLINE_COMPONENTS_PRESSES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "ir/transmitters/transmitter.h"

namespace zapline::component {

// A run's presses at a receiver's pace, for every device of ours that
// sends definitions (a RedRat2 port, a RedRat3 device). Each press is a
// new press to a receiver:
//  - the toggle goes out flipped from press to press (false on the
//    run's first; ir::protocols::EncodeScancode);
//  - a press of the same frame as the one before (no toggle told them
//    apart: a protocol without one, a recording, a LIRC remote without
//    toggle bits) first waits until the receiver's hold of that one is
//    over (IrSignal::hold_micros, counted from its last pulse, so a
//    DELAY in between counts); any other press follows at once, after
//    the last one's own frame period or gap;
//  - the run ends when the hold of its last press is over, so that the
//    next run's first press is a new one too, whatever it is.
class Presses {
 public:
  explicit Presses(ir::transmitters::Transmitter& transmitter);
  // Waits out the last press's hold; a failure then can no longer be
  // told to anyone, and the run is over anyway.
  ~Presses();
  Presses(const Presses&) = delete;
  Presses& operator=(const Presses&) = delete;

  // Parses the definition (ir::protocols::ParseDefinition) with this
  // press's toggle and sends it. Throws DefinitionError, TransmitError.
  void Press(const std::string& definition);

 private:
  ir::transmitters::Transmitter& transmitter_;
  bool toggle_ = false;
  bool pressed_ = false;
  // The last press: its pulses and spaces less the silence after it, and
  // its hold.
  std::vector<uint32_t> last_frame_;
  uint32_t last_hold_micros_ = 0;
};

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_PRESSES_H_
