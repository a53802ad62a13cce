#include "ir/transmitters/run_stop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>

#include <cerrno>


namespace zapline::ir::transmitters {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

// Readable while a stop signal is pending. It is only polled, never read,
// so the signal stays pending for everyone else who looks. -1 when none
// could be made: the sleeps then only look between slices.
int StopFd() {
  static const int fd = [] {
    const sigset_t set = StopSet();
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  }();
  return fd;
}

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace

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

bool SleepUntilNsUnlessStopped(int64_t deadline) {
  const int fd = StopFd();
  for (;;) {
    if (PendingStop() != 0) return false;
    const int64_t left = deadline - NowNs();
    if (left <= 0) return true;
    // Without the descriptor a stop is seen within 10 ms.
    const int64_t slice = fd >= 0 ? left : (left < 10000000 ? left : 10000000);
    const timespec wait{static_cast<time_t>(slice / 1000000000),
                        static_cast<long>(slice % 1000000000)};
    pollfd watch{fd, POLLIN, 0};
    ppoll(&watch, fd >= 0 ? 1 : 0, &wait, nullptr);
  }
}

RunStopped::RunStopped(const std::string& what, int signal)
    : TransmitError(what, EINTR), signal_(signal) {}

}  // namespace zapline::ir::transmitters
