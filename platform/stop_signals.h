#ifndef ZAPLINE_PLATFORM_STOP_SIGNALS_H_
#define ZAPLINE_PLATFORM_STOP_SIGNALS_H_

// A run asked to stop by SIGTERM, SIGINT or SIGHUP, on systems that have
// them. The signals are held blocked from the program's start, so a stop
// stays pending until the run acts on it: the components see it too (they
// look at the same pending signals), finish the press on air, send no
// further press and report it, and the run ends as a failed run with its
// one message and exit status 1. SIGKILL cannot be held: it ends the run
// at once.

#include <chrono>

namespace zapline {

// Blocks the stop signals for the process (its threads to come too).
void HoldStopSignals();

// The pending stop signal's name ("SIGTERM"), or null when none is.
const char* PendingStopName();

// Sleeps `wait` unless a stop is pending or comes meanwhile.
void SleepUnlessStopped(std::chrono::milliseconds wait);

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_STOP_SIGNALS_H_
