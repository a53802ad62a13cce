#ifndef ZAPLINE_IR_TRANSMITTERS_RUN_STOP_H_
#define ZAPLINE_IR_TRANSMITTERS_RUN_STOP_H_

// A run asked to stop: SIGTERM (kill, timeout, systemd), SIGINT (Ctrl-C)
// or SIGHUP (the terminal closed). The program holds these signals blocked
// from its start, so a stop waits, pending, until the run can act on it:
// the press on air is finished, no further press is sent, the hold of the
// last press is waited out and one message says what was sent. Every part
// of the run sees the same pending signal, the components too, without
// sharing any variable with the program. In a process that does not block
// them the signals act as they always do, and no stop is ever pending.

#include <string>

#include "ir/ir_signal.h"
#include "stop/stop_signals.h"

namespace zapline::ir::transmitters {

// Which stop is pending and its name, as the whole run sees them.
using stop::PendingStop;
using stop::StopSignalName;

// Thrown instead of sending once the run has been asked to stop. The errno
// is EINTR, which the components report as E_ABORT.
class RunStopped : public TransmitError {
 public:
  RunStopped(const std::string& what, int signal);
  int Signal() const { return signal_; }

 private:
  int signal_;
};

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_RUN_STOP_H_
