#ifndef ZAPLINE_IR_TRANSMITTERS_LIRC_TRANSMITTER_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRC_TRANSMITTER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ir/ir_signal.h"
#include "ir/transmitters/posix_io.h"
#include "ir/transmitters/transmitter.h"

namespace zapline::ir::transmitters {

// The emitter choice that leaves the device's emitters as they are: every
// emitter on a device nobody has set otherwise.
inline constexpr int32_t kAllEmitters = -1;

// How long a run waits for another run on the same device to finish.
inline constexpr std::chrono::milliseconds kDeviceLockWait = kRunLockWait;

// How long a set-up request answered EBUSY (a driver that is transmitting,
// for another program) is retried: beyond the longest write, 500 ms.
inline constexpr std::chrono::milliseconds kBusyTransmittingWait{2000};

// Sends through the kernel's LIRC interface (/dev/lircN) in pulse mode.
// From its first press (or emitter choice) to its end the object holds an
// exclusive lock on the device, so that a second run waits instead of
// interleaving its presses with ours. Not before: looking at the devices
// (the RedRat2 family opens each listed one) never waits for a run.
class LircTransmitter : public Transmitter {
 public:
  // Opens `path` write-only and checks that it is a LIRC device that can
  // send; `lock_wait` is how long its first press waits for another run.
  // `emitters` is kAllEmitters or a mask of emitters (bit 0 = the first)
  // set with LIRC_SET_TRANSMITTER_MASK. A device that does not answer
  // LIRC_GET_FEATURES (ENOTTY: a plain file, a terminal) is refused as not
  // a LIRC device. Throws TransmitError with advice.
  static std::unique_ptr<LircTransmitter> Open(
      const std::string& path, int32_t emitters,
      std::chrono::milliseconds lock_wait = kDeviceLockWait);

  // Takes over an open `fd` whose features are already known.
  LircTransmitter(int fd, std::string path, uint32_t features,
                  std::chrono::milliseconds lock_wait = kDeviceLockWait);
  ~LircTransmitter() override;
  LircTransmitter(const LircTransmitter&) = delete;
  LircTransmitter& operator=(const LircTransmitter&) = delete;

  // Sets the carrier (when the device can; otherwise it sends at its own)
  // and the duty cycle (when the definition gives one and the device can),
  // then writes the press in pieces the kernel accepts, keeping every
  // silence to its length against the clock. Returns when the press's
  // final silence is over.
  void Send(const IrSignal& signal) override;
  // Sleeps till then, against the clock: a pause of the run in between
  // (DELAY) counts.
  void KeepQuiet(uint32_t micros) override;
  const std::string& Name() const override { return path_; }

  // Sets the emitters (see Open), under the lock.
  void ChooseEmitters(int32_t emitters);

 private:
  // Takes the lock unless held, waiting up to lock_wait_.
  void Lock();
  // A set-up ioctl, retried while the device answers EBUSY; its answer
  // (>= 0: some drivers answer with the value set).
  int Request(unsigned long request, uint32_t value, const char* what);

  int fd_;
  std::string path_;
  uint32_t features_;
  std::chrono::milliseconds lock_wait_;
  bool locked_ = false;
  // The values one write may hold: kMaxValuesPerWrite until the device
  // refuses a longer write, then kOldKernelMaxValuesPerWrite for the run.
  size_t max_values_;
  // When the last press's last pulse ended (MonotonicNs); 0: none yet.
  int64_t last_pulse_end_ns_ = 0;
};

// Whether `path` opens as a LIRC device that can send pulses.
bool CanSendPulses(const std::string& path);

// What an errno from `path` means for the user, with what to do.
std::string DeviceErrorText(const std::string& path, int error,
                            const std::string& doing);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRC_TRANSMITTER_H_
