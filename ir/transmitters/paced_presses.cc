/*
 * Sends presses one by one, with pacer_ telling how long the air must stay quiet between them and
 * after the last. Press checks for a stop, waits, checks again, sends and then tells the pacer.
 */
#include "ir/transmitters/paced_presses.h"

#include <string>

#include "ir/transmitters/run_stop.h"

namespace zapline::ir::transmitters {

PacedPresses::PacedPresses(Transmitter& transmitter)
    : transmitter_(transmitter) {}

PacedPresses::~PacedPresses() {
  if (pacer_.Presses() == 0) return;
  // This may run while RunStopped unwinds the stack, and an exception leaving a destructor would
  // terminate the program.
  try {
    transmitter_.KeepQuiet(pacer_.QuietAtEnd());
  } catch (...) {
  }
}

void PacedPresses::RefuseWhenStopped() const {
  const int signal = PendingStop();
  if (signal == 0) return;
  const int sent = pacer_.Presses();
  throw RunStopped(
      std::string("the run was stopped by ") + StopSignalName(signal) + " " +
          (sent == 0 ? std::string("before its first press: nothing was "
                                   "sent")
           : sent == 1 ? "after 1 press through " + transmitter_.Name() +
                             ", sent whole; nothing after it was sent"
                       : "after " + std::to_string(sent) + " presses through " +
                             transmitter_.Name() +
                             ", each sent whole; nothing after them was sent"),
      signal);
}

void PacedPresses::Press(const IrSignal& signal) {
  RefuseWhenStopped();
  // The hold is waited out whole even when a stop comes meanwhile: the run
  // would wait it out at its end anyway.
  if (const uint32_t quiet = pacer_.QuietBefore(signal))
    transmitter_.KeepQuiet(quiet);
  // Catches a stop that came during the wait above.
  RefuseWhenStopped();
  transmitter_.Send(signal);
  // Noted only once Send has returned, so a press whose Send threw is not noted as sent.
  pacer_.Pressed(signal);
}

}  // namespace zapline::ir::transmitters
