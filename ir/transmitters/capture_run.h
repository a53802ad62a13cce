#ifndef ZAPLINE_IR_TRANSMITTERS_CAPTURE_RUN_H_
#define ZAPLINE_IR_TRANSMITTERS_CAPTURE_RUN_H_

// For the capture's tests: a run that sends its presses into a capture.

#include <chrono>
#include <string>
#include <vector>

#include "ir/transmitters/capture.h"

namespace zapline::ir::transmitters {

// Opens the capture at `path` and sends `presses` into it, as one run
// does. Returns its message, or "" when the capture took them all.
inline std::string RunCapture(
    const std::string& path, const std::vector<IrSignal>& presses = {},
    std::chrono::milliseconds lock_wait = kCaptureLockWait) {
  try {
    CaptureTransmitter capture(path, lock_wait);
    for (const IrSignal& press : presses) capture.Send(press);
  } catch (const TransmitError& error) {
    return error.what();
  }
  return "";
}

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_CAPTURE_RUN_H_
