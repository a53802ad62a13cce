#ifndef ZAPLINE_IR_TRANSMITTER_H_
#define ZAPLINE_IR_TRANSMITTER_H_

#include <memory>
#include <string>

#include "ir/ir_signal.h"

namespace zapline::ir {

// Something that sends button presses: a LIRC device or a capture file.
class Transmitter {
 public:
  virtual ~Transmitter() = default;
  // Sends one press and returns once it is out, the silence after it
  // included. Throws TransmitError.
  virtual void Send(const IrSignal& signal) = 0;
  // The device or file, as messages name it.
  virtual const std::string& Name() const = 0;
};

// What a RedRat3 name stands for:
//  - "lircN" (N digits): the LIRC device /dev/lircN;
//  - a path beginning with "/dev/": that LIRC device (udev's symbolic
//    links such as /dev/lirc-tx included);
//  - any other name containing a "/": a capture file, appended to;
//  - anything else is refused.
enum class NameKind { kLircDevice, kCaptureFile, kInvalid };
NameKind ClassifyName(const std::string& name, std::string* path);

// Opens what `name` stands for (the rule above). Throws TransmitError.
std::unique_ptr<Transmitter> OpenTransmitter(const std::string& name);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_TRANSMITTER_H_
