#ifndef ZAPLINE_STOP_STOP_SIGNALS_H_
#define ZAPLINE_STOP_STOP_SIGNALS_H_

// The signals that ask a run to stop: SIGTERM (kill, timeout, systemd),
// SIGINT (Ctrl-C) and SIGHUP (the terminal closed). The program holds them
// blocked from its start, so a stop stays pending until the run can act on
// it, and every part of the run sees the same pending signal: the platform
// layer in its pauses and at the run's end, the IR library's transmitters
// before each press and in their waits, and the components, which share no
// variable with the program. This room sits below both the platform layer
// and the IR library and uses only the C library. In a process that does
// not block the signals, they act as they always do and no stop is pending.

#include <signal.h>

#include <cstdint>

namespace zapline::stop {

// SIGTERM, SIGINT and SIGHUP.
sigset_t StopSignalSet();

// Blocks the stop signals for the process (its threads to come too).
void HoldStopSignals();

// The signal that asks the run to stop, while it is pending; 0 otherwise.
int PendingStop();

// "SIGTERM", "SIGINT" or "SIGHUP" for those signals, "a signal" otherwise.
const char* StopSignalName(int signal);

// Sleeps until `deadline_ns` on CLOCK_MONOTONIC, in nanoseconds. It ends
// early, returning false, when a stop is pending or comes meanwhile.
bool SleepUntilUnlessStopped(int64_t deadline_ns);

}  // namespace zapline::stop

#endif  // ZAPLINE_STOP_STOP_SIGNALS_H_
