#ifndef ZAPLINE_IR_LIRC_TRANSMITTER_H_
#define ZAPLINE_IR_LIRC_TRANSMITTER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ir/ir_signal.h"
#include "ir/transmitter.h"

namespace zapline::ir {

// The emitter choice that leaves the device's emitters as they are: every
// emitter on a device nobody has set otherwise.
inline constexpr int32_t kAllEmitters = -1;

// The duty cycle set on devices that can set one: the usual default of the
// kernel's drivers, since definitions carry none.
inline constexpr uint32_t kDutyCyclePercent = 50;

// Sends through the kernel's LIRC interface (/dev/lircN) in pulse mode.
class LircTransmitter : public Transmitter {
 public:
  using Sleeper = std::function<void(uint32_t micros)>;

  // Opens `path` and checks that it is a LIRC device that can send.
  // `emitters` is kAllEmitters or a mask of emitters (bit 0 = the first)
  // set with LIRC_SET_TRANSMITTER_MASK. A device that does not answer
  // LIRC_GET_FEATURES (ENOTTY: a plain file, a terminal) is refused as not
  // a LIRC device. Throws TransmitError with advice.
  static std::unique_ptr<LircTransmitter> Open(const std::string& path,
                                               int32_t emitters);

  // Takes over an open `fd` whose features are already known; `sleep`
  // waits out the silences between writes.
  LircTransmitter(int fd, std::string path, uint32_t features, Sleeper sleep);
  ~LircTransmitter() override;
  LircTransmitter(const LircTransmitter&) = delete;
  LircTransmitter& operator=(const LircTransmitter&) = delete;

  // Sets the carrier (when the device can; otherwise it sends at its own),
  // the duty cycle (when it can), then writes the press in pieces the
  // kernel accepts, sleeping each piece's trailing silence.
  void Send(const IrSignal& signal) override;
  const std::string& Name() const override { return path_; }

 private:
  void SetValue(unsigned long request, uint32_t value, const char* what);

  int fd_;
  std::string path_;
  uint32_t features_;
  Sleeper sleep_;
};

// Whether `path` opens as a LIRC device that can send pulses.
bool CanSendPulses(const std::string& path);

// What an errno from `path` means for the user, with what to do.
std::string DeviceErrorText(const std::string& path, int error,
                            const std::string& doing);

void SleepMicros(uint32_t micros);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_LIRC_TRANSMITTER_H_
