/*
 * Forwards the platform's stop calls to the stop module, turning a relative wait into an absolute
 * monotonic deadline.
 */
#include "platform/stop_signals.h"

#include <time.h>

#include "stop/stop_signals.h"

namespace zapline {

void HoldStopSignals() { stop::HoldStopSignals(); }

const char* PendingStopName() {
  const int signal = stop::PendingStop();
  return signal ? stop::StopSignalName(signal) : nullptr;
}

void SleepUnlessStopped(std::chrono::milliseconds wait) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // A wait of 2 ms adds 2000000 to the clock's reading in nanoseconds.
  stop::SleepUntilUnlessStopped(int64_t{now.tv_sec} * 1000000000 +
                                now.tv_nsec + int64_t{wait.count()} * 1000000);
}

}  // namespace zapline
