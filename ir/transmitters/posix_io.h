#ifndef ZAPLINE_IR_TRANSMITTERS_POSIX_IO_H_
#define ZAPLINE_IR_TRANSMITTERS_POSIX_IO_H_

#include <chrono>
#include <cstdint>

namespace zapline::ir::transmitters {

// How long a run waits for another run that holds what it sends through
// (a LIRC device, a capture). Channel-change scripts started twice take
// seconds, not minutes.
inline constexpr std::chrono::milliseconds kRunLockWait{30000};

// Closes a descriptor on every path unless it was handed on.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard();
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNs();

// Sleeps to an absolute CLOCK_MONOTONIC time, so that neither a signal nor
// the time spent on the way lengthens or shortens a silence.
void SleepUntilNs(int64_t deadline);
void SleepMillis(int ms);
// The same, but ends early when the run is asked to stop (run_stop.h):
// false then.
bool SleepUntilNsUnlessStopped(int64_t deadline);

// Takes an exclusive flock on `fd`, waiting up to `wait` for its holder.
// 0 when taken; EWOULDBLOCK when still held after `wait`; another errno
// when it cannot be locked at all. Throws RunStopped (run_stop.h) when the
// run is asked to stop while it waits.
int LockWithin(int fd, std::chrono::milliseconds wait);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_POSIX_IO_H_
