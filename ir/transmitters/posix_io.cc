#include "ir/transmitters/posix_io.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ir/transmitters/run_stop.h"

namespace zapline::ir::transmitters {

FdGuard::~FdGuard() {
  if (fd_ >= 0) close(fd_);
}

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void SleepUntilNs(int64_t deadline) {
  const timespec at{static_cast<time_t>(deadline / 1000000000),
                    static_cast<long>(deadline % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) ==
         EINTR) {
  }
}

bool SleepUntilNsUnlessStopped(int64_t deadline) {
  // Readable while a stop signal is pending. It is only polled, never
  // read, so the signal stays pending for everyone else who looks. Without
  // it (none could be made) a stop is seen within 10 ms.
  static const int stops = [] {
    const sigset_t set = StopSignalSet();
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  }();
  for (;;) {
    if (PendingStop() != 0) return false;
    int64_t left = deadline - MonotonicNs();
    if (left <= 0) return true;
    if (stops < 0 && left > 10000000) left = 10000000;
    const timespec wait{static_cast<time_t>(left / 1000000000),
                        static_cast<long>(left % 1000000000)};
    pollfd watch{stops, POLLIN, 0};
    ppoll(&watch, stops >= 0 ? 1 : 0, &wait, nullptr);
  }
}

void SleepMillis(int ms) {
  SleepUntilNs(MonotonicNs() + int64_t{ms} * 1000000);
}

int LockWithin(int fd, std::chrono::milliseconds wait) {
  const int64_t deadline = MonotonicNs() + int64_t{wait.count()} * 1000000;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || MonotonicNs() >= deadline) return error;
    if (!SleepUntilNsUnlessStopped(MonotonicNs() + 5000000)) {
      const int signal = PendingStop();
      throw RunStopped(std::string("the run was stopped by ") +
                           StopSignalName(signal) +
                           " while it waited for another run to finish: "
                           "nothing was sent",
                       signal);
    }
  }
  return 0;
}

}  // namespace zapline::ir::transmitters
