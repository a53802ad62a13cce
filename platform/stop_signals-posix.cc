#include "platform/stop_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>

#include <chrono>

namespace zapline {

namespace {

struct StopSignal {
  int number;
  const char* name;
};

constexpr StopSignal kStopSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const StopSignal& signal : kStopSignals)
    sigaddset(&set, signal.number);
  return set;
}

}  // namespace

void HoldStopSignals() {
  const sigset_t set = StopSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

const char* PendingStopName() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return nullptr;
  for (const StopSignal& signal : kStopSignals)
    if (sigismember(&pending, signal.number) == 1) return signal.name;
  return nullptr;
}

void SleepUnlessStopped(std::chrono::milliseconds wait) {
  // Polled, never read, so that the signal stays pending for the
  // components and for the end of the run.
  static const int stops = [] {
    const sigset_t set = StopSet();
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  }();
  const auto end = std::chrono::steady_clock::now() + wait;
  while (!PendingStopName()) {
    long long left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         end - std::chrono::steady_clock::now())
                         .count();
    if (left <= 0) return;
    // Without the descriptor a stop is seen within 10 ms.
    if (stops < 0 && left > 10000000LL) left = 10000000LL;
    const timespec slice{static_cast<time_t>(left / 1000000000LL),
                         static_cast<long>(left % 1000000000LL)};
    pollfd watch{stops, POLLIN, 0};
    ppoll(&watch, stops >= 0 ? 1 : 0, &slice, nullptr);
  }
}

}  // namespace zapline
