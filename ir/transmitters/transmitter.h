#ifndef ZAPLINE_IR_TRANSMITTERS_TRANSMITTER_H_
#define ZAPLINE_IR_TRANSMITTERS_TRANSMITTER_H_

#include <cstdint>
#include <string>

#include "ir/ir_signal.h"

namespace zapline::ir::transmitters {

// Something that sends button presses: a LIRC device or a capture file.
class Transmitter {
 public:
  virtual ~Transmitter() = default;
  // Sends one press and returns once it is out, the silence after it
  // included. Throws TransmitError.
  virtual void Send(const IrSignal& signal) = 0;
  // Keeps the air quiet until `micros` have passed since the last pulse
  // of the last press: the silence after it becomes at least that long
  // (a receiver's hold). Nothing when nothing was sent. Throws
  // TransmitError.
  virtual void KeepQuiet(uint32_t micros) = 0;
  // The device or file, as messages name it.
  virtual const std::string& Name() const = 0;
};

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_TRANSMITTER_H_
