#include "ir/transmitters/run_stop.h"

#include <signal.h>

#include <cerrno>

namespace zapline::ir::transmitters {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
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

RunStopped::RunStopped(const std::string& what, int signal)
    : TransmitError(what, EINTR), signal_(signal) {}

}  // namespace zapline::ir::transmitters
