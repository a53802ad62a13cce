/*
 * Opens a LIRC device, checks from its feature bits that it can transmit, and plays signals
 * through it. A guard holds the descriptor until the checks have passed; then the transmitter owns
 * it and closes it when destroyed. The feature bits read at opening are kept, and decide which
 * settings are requested before a signal is written. Failures surface as TransmitError, with the
 * errno wherever a system call gave one.
 */
#include "ir/lirc_transmitter.h"

#include <fcntl.h>
#include <linux/lirc.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ir/lirc_writes.h"

namespace zapline::ir {

namespace {

// Closes a descriptor unless it was handed on.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) close(fd_);
  }
  int Release() {
    const int fd = fd_;
    // With -1 left behind the destructor skips its close, so the descriptor has one owner at a
    // time.
    fd_ = -1;
    return fd;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

int OpenDevice(const std::string& path) {
  int fd;
  // A signal can interrupt the open before it finishes, so only EINTR is retried. O_CLOEXEC keeps
  // programs started later from inheriting the device.
  do {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// LIRC_GET_FEATURES; false with errno set when the device does not answer.
bool GetFeatures(int fd, uint32_t* features) {
  *features = 0;
  return ioctl(fd, LIRC_GET_FEATURES, features) == 0;
}

}  // namespace

std::string DeviceErrorText(const std::string& path, int error,
                            const std::string& doing) {
  // Only the default text uses `doing`, as in "cannot open /dev/lirc0: ..."; the named errors have
  // a known cause and remedy whatever was being attempted.
  switch (error) {
    case ENOENT:
      return "no IR transmitter at " + path +
             ": plug it in, or choose one of the devices /dev/lirc* "
             "(\"ir-ctl -f -d DEVICE\" shows what each can do)";
    case ENODEV:
    case ENXIO:
      return "the IR transmitter at " + path +
             " has gone (unplugged?): plug it back in and run again";
    case EACCES:
    case EPERM:
      return "no permission to use " + path +
             ": run as a member of its group (see \"ls -l " + path +
             "\") or give access with a udev rule";
    case EBUSY:
      return path + " is busy: another program is using it; stop that "
             "program or try again";
    case ENOTTY:
      return path + " is not a LIRC device (it does not answer LIRC "
             "requests): name a /dev/lircN device";
    case EISDIR:
      return path + " is a folder, not a LIRC device: name a /dev/lircN "
             "device";
    default:
      return "cannot " + doing + " " + path + ": " + std::strerror(error);
  }
}

void SleepMicros(uint32_t micros) {
  // nanosleep rejects a nanosecond field of a second or more, hence the split: 1250000 becomes 1 s
  // and 250000000 ns.
  timespec left{static_cast<time_t>(micros / 1000000),
                static_cast<long>(micros % 1000000) * 1000L};
  // On an interruption nanosleep stores the remaining time in `left`, so the next round waits only
  // for the rest. Another error ends the wait early.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::unique_ptr<LircTransmitter> LircTransmitter::Open(const std::string& path,
                                                       int32_t emitters) {
  FdGuard fd(OpenDevice(path));
  if (fd.Get() < 0) {
    // errno is saved first, because building the message may overwrite it.
    const int error = errno;
    throw TransmitError(DeviceErrorText(path, error, "open"), error);
  }
  uint32_t features = 0;
  if (!GetFeatures(fd.Get(), &features)) {
    const int error = errno;
    throw TransmitError(DeviceErrorText(path, error, "ask the features of"),
                        error);
  }
  if (!(features & LIRC_CAN_SEND_PULSE))
    throw TransmitError(path +
                        " cannot send IR (it is a receiver only): choose a "
                        "device with a transmitter; \"ir-ctl -f -d DEVICE\" "
                        "says \"Device can send raw IR\" for one");
  if (emitters != kAllEmitters) {
    // kAllEmitters is already excluded here, so this refuses 0, which selects nothing, and the
    // other negative numbers.
    if (emitters <= 0)
      throw TransmitError("emitter choice " + std::to_string(emitters) +
                          " for " + path +
                          " is neither -1 (the emitters as they are) nor a "
                          "mask of emitters (1 = the first)",
                          EINVAL);
    if (!(features & LIRC_CAN_SET_TRANSMITTER_MASK))
      throw TransmitError(path +
                          " cannot choose its emitters: pass -1 to send on "
                          "the emitters as they are",
                          EINVAL);
    uint32_t mask = static_cast<uint32_t>(emitters);
    const int answer = ioctl(fd.Get(), LIRC_SET_TRANSMITTER_MASK, &mask);
    // A positive answer is the device's emitter count, returned when it does not take the mask.
    // The ioctl has not failed then and errno says nothing, so EINVAL is supplied.
    if (answer > 0)
      throw TransmitError(path + " has " + std::to_string(answer) +
                          " emitters: the mask " + std::to_string(emitters) +
                          " names none of them",
                          EINVAL);
    if (answer < 0) {
      const int error = errno;
      throw TransmitError(
          DeviceErrorText(path, error, "choose the emitters of"), error);
    }
  }
  return std::make_unique<LircTransmitter>(fd.Release(), path, features,
                                           SleepMicros);
}

LircTransmitter::LircTransmitter(int fd, std::string path, uint32_t features,
                                 Sleeper sleep)
    : fd_(fd),
      path_(std::move(path)),
      features_(features),
      sleep_(std::move(sleep)) {}

LircTransmitter::~LircTransmitter() {
  if (fd_ >= 0) close(fd_);
}

void LircTransmitter::SetValue(unsigned long request, uint32_t value,
                               const char* what) {
  // The ioctl reads its value through a pointer to 32 bits, hence the local copy.
  uint32_t argument = value;
  if (ioctl(fd_, request, &argument) == 0) return;
  const int error = errno;
  // EINVAL is about the value and not the device, so the message names the setting and the number
  // instead of using DeviceErrorText.
  if (error == EINVAL)
    throw TransmitError(path_ + " refused the " + what + " " +
                        std::to_string(value) +
                        ": its driver cannot send this signal", error);
  throw TransmitError(
      DeviceErrorText(path_, error, std::string("set the ") + what + " of"),
      error);
}

// The settings come before the first write, since they apply to what is sent afterwards. If a
// later piece fails, the earlier ones have already gone out.
void LircTransmitter::Send(const IrSignal& signal) {
  if (signal.carrier_hz == 0) {
    // Unmodulated light: only a device that can set its carrier can be
    // told to switch it off.
    if (!(features_ & LIRC_CAN_SET_SEND_CARRIER))
      throw TransmitError(path_ +
                          " cannot switch its carrier off, so it cannot send "
                          "an unmodulated signal (Pronto 0100, carrier 0): "
                          "learn the signal as a modulated one");
    SetValue(LIRC_SET_SEND_CARRIER, 0, "carrier");
  } else {
    if (features_ & LIRC_CAN_SET_SEND_CARRIER)
      SetValue(LIRC_SET_SEND_CARRIER, signal.carrier_hz, "carrier");
    if (features_ & LIRC_CAN_SET_SEND_DUTY_CYCLE)
      SetValue(LIRC_SET_SEND_DUTY_CYCLE, kDutyCyclePercent, "duty cycle");
  }

  for (const LircWrite& piece : CutIntoWrites(signal.durations)) {
    // write counts in bytes: 67 values of four bytes make 268.
    const size_t bytes = piece.values.size() * sizeof(uint32_t);
    ssize_t wrote;
    // A write that fails with EINTR has sent nothing, so repeating the whole piece does not send
    // any of it twice.
    do {
      wrote = write(fd_, piece.values.data(), bytes);
    } while (wrote < 0 && errno == EINTR);
    if (wrote < 0) {
      const int error = errno;
      if (error == EINVAL) {
        // The sum serves only the message: 9000, 4500 and 560 are reported as 3 pulses and spaces
        // lasting 14060 microseconds.
        uint64_t length = 0;
        for (uint32_t value : piece.values) length += value;
        throw TransmitError(
            path_ + " refused to send " + std::to_string(piece.values.size()) +
            " pulses and spaces lasting " + std::to_string(length) +
            " microseconds: its driver cannot send a signal this long or "
            "this varied; shorten the definition", error);
      }
      throw TransmitError(DeviceErrorText(path_, error, "send through"),
                          error);
    }
    // A short write is an error and is not continued, because the pause before the rest would
    // distort the timing. Dividing turns bytes back into values: 8 bytes of 12 read "2 of 3".
    if (static_cast<size_t>(wrote) != bytes)
      throw TransmitError(path_ + " sent only " +
                          std::to_string(wrote / sizeof(uint32_t)) + " of " +
                          std::to_string(piece.values.size()) +
                          " pulses and spaces: try again");
    // This also covers a gap after the last piece, so Send returns only once that silence is over
    // and a following press stays separate.
    if (piece.gap_after_micros > 0) sleep_(piece.gap_after_micros);
  }
}

// Each device failure gives false here, where Open would throw. The order of the conditions
// matters: features are asked only of an open descriptor, and the guard closes it on return.
bool CanSendPulses(const std::string& path) {
  FdGuard fd(OpenDevice(path));
  uint32_t features = 0;
  return fd.Get() >= 0 && GetFeatures(fd.Get(), &features) &&
         (features & LIRC_CAN_SEND_PULSE) != 0;
}

}  // namespace zapline::ir
