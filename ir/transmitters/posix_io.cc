/*
 * Wraps the clock, sleep and file lock calls that a run needs. The waits are built on absolute
 * CLOCK_MONOTONIC deadlines, so changes to the wall clock do not affect them.
 */
#include "ir/transmitters/posix_io.h"

#include <sys/file.h>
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
  // Widened before multiplying, so that a 32-bit time_t cannot overflow.
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void SleepUntilNs(int64_t deadline) {
  const timespec at{static_cast<time_t>(deadline / 1000000000),
                    static_cast<long>(deadline % 1000000000)};
  // The deadline is absolute, so a sleep cut short by a signal is resumed with the same value.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) ==
         EINTR) {
  }
}

bool SleepUntilNsUnlessStopped(int64_t deadline) {
  return stop::SleepUntilUnlessStopped(deadline);
}

void SleepMillis(int ms) {
  SleepUntilNs(MonotonicNs() + int64_t{ms} * 1000000);
}

int LockWithin(int fd, std::chrono::milliseconds wait) {
  const int64_t deadline = MonotonicNs() + int64_t{wait.count()} * 1000000;
  // Polls every 5 ms instead of blocking in flock, so that both the deadline and a stop can end
  // the wait. The deadline is looked at only after a failed try, so a `wait` of 0 still tries
  // once.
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
