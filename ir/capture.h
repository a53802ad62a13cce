#ifndef ZAPLINE_IR_CAPTURE_H_
#define ZAPLINE_IR_CAPTURE_H_

#include <string>

#include "ir/ir_signal.h"
#include "ir/transmitter.h"

namespace zapline::ir {

// The text `ir-ctl --send FILE` reads, one value a line: "carrier N"
// (when `with_carrier`), then "pulse N" and "space N" in microseconds.
std::string CaptureText(const IrSignal& signal, bool with_carrier);

// A transmitter for setting up without hardware: each press is appended
// to a text file that real hardware replays with
//   ir-ctl -d /dev/lirc0 --send FILE
// ir-ctl takes one carrier per file, so the file's first line names it
// and every press appended later must have the same carrier. Appends are
// locked, so two runs at once do not interleave their presses. Pauses
// between presses (DELAY) are not recorded; the silence ending each press
// is. ir-ctl warns that it ignores the file's last space: harmless.
class CaptureTransmitter : public Transmitter {
 public:
  // Creates the file if it does not exist; refuses a non-empty file that
  // does not begin with "carrier N". Throws TransmitError.
  explicit CaptureTransmitter(std::string path);
  ~CaptureTransmitter() override;
  CaptureTransmitter(const CaptureTransmitter&) = delete;
  CaptureTransmitter& operator=(const CaptureTransmitter&) = delete;

  void Send(const IrSignal& signal) override;
  const std::string& Name() const override { return path_; }

 private:
  // The carrier named on the file's first line, -1 for an empty file.
  long FileCarrier();

  std::string path_;
  int fd_ = -1;
};

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_CAPTURE_H_
