#include "stop/stop_signals.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <time.h>

namespace zapline::stop {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

void HoldStopSignals() {
  const sigset_t set = StopSignalSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

int PendingStop() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (int signal : kStopSignals)
    if (sigismember(&pending, signal) == 1) return signal;
  return 0;
}

const char* StopSignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

bool SleepUntilUnlessStopped(int64_t deadline_ns) {
  // The descriptor is readable while a stop signal is pending. It is only
  // polled, never read, so the signal stays pending for everyone else who
  // looks. Without it (none could be made) a stop is seen within 10 ms.
  static const int stops = [] {
    const sigset_t set = StopSignalSet();
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  }();
  for (;;) {
    if (PendingStop() != 0) return false;
    int64_t left = deadline_ns - MonotonicNs();
    if (left <= 0) return true;
    if (stops < 0 && left > 10000000) left = 10000000;
    const timespec wait{static_cast<time_t>(left / 1000000000),
                        static_cast<long>(left % 1000000000)};
    pollfd watch{stops, POLLIN, 0};
    ppoll(&watch, stops >= 0 ? 1 : 0, &wait, nullptr);
  }
}

}  // namespace zapline::stop
