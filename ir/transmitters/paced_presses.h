#ifndef ZAPLINE_IR_TRANSMITTERS_PACED_PRESSES_H_
#define ZAPLINE_IR_TRANSMITTERS_PACED_PRESSES_H_

#include <cstdint>

#include "ir/ir_signal.h"
#include "ir/pacing.h"
#include "ir/transmitters/transmitter.h"

namespace zapline::ir::transmitters {

// Sends a run's presses through a transmitter at a receiver's pace
// (ir::PressPacer), and ends the run as a receiver needs it ended. A run
// asked to stop (run_stop.h) sends no further press: Press throws
// RunStopped, whose text says what was sent, and the end is the same as
// a normal one.
class PacedPresses {
 public:
  explicit PacedPresses(Transmitter& transmitter);
  // Waits out the last press's hold, stopped or not; a failure then can
  // no longer be told to anyone, and the run is over anyway.
  ~PacedPresses();
  PacedPresses(const PacedPresses&) = delete;
  PacedPresses& operator=(const PacedPresses&) = delete;

  // The toggle the next press is to be encoded with.
  bool Toggle() const { return pacer_.Toggle(); }

  // Waits for the receiver if it needs it, then sends `signal`. Throws
  // TransmitError, and RunStopped when a stop came before the press began.
  void Press(const IrSignal& signal);

 private:
  // Throws RunStopped when a stop is pending.
  void RefuseWhenStopped() const;

  Transmitter& transmitter_;
  PressPacer pacer_;
};

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_PACED_PRESSES_H_
