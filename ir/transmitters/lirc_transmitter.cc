#include "ir/transmitters/lirc_transmitter.h"

#include <fcntl.h>
#include <linux/lirc.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "ir/duration_text.h"
#include "ir/transmitters/group_advice.h"
#include "ir/transmitters/lirc_writes.h"
#include "ir/transmitters/posix_io.h"
#include "ir/transmitters/run_stop.h"

namespace zapline::ir::transmitters {

namespace {

// Sending needs no more than write access, so a write-only grant is enough.
int OpenDevice(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// LIRC_GET_FEATURES; false with errno set when the device does not answer.
bool GetFeatures(int fd, uint32_t* features) {
  *features = 0;
  return ioctl(fd, LIRC_GET_FEATURES, features) == 0;
}

// The group a file belongs to, or "" when it cannot be told.
std::string GroupOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::string();
  return GroupName(info.st_gid);
}

std::string EmitterList(uint32_t bits) {
  std::vector<int> numbers;
  for (int bit = 0; bit < 32; ++bit)
    if (bits & (uint32_t{1} << bit)) numbers.push_back(bit + 1);
  std::string text = numbers.size() == 1 ? "emitter " : "emitters ";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

}  // namespace

std::string DeviceErrorText(const std::string& path, int error,
                            const std::string& doing) {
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
    case EPERM: {
      const std::string group = GroupOf(path);
      if (group.empty())
        return "no permission to use " + path + ": see its group with \"ls "
               "-l " + path + "\", then " + JoinGroupAdvice("GROUP");
      if (group == "root")
        return "no permission to use " + path + ": it belongs to group "
               "\"root\", so Zapline's udev rule (60-zapline-lirc.rules, "
               "which gives LIRC devices to group \"video\") is not in "
               "force: reinstall the package or run \"sudo udevadm trigger\", "
               "then " + JoinGroupAdvice("video");
      return "no permission to use " + path + ": it belongs to group \"" +
             group + "\"; " + JoinGroupAdvice(group);
    }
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

std::unique_ptr<LircTransmitter> LircTransmitter::Open(
    const std::string& path, int32_t emitters,
    std::chrono::milliseconds lock_wait) {
  FdGuard fd(OpenDevice(path));
  if (fd.Get() < 0) {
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
  }
  auto transmitter = std::make_unique<LircTransmitter>(fd.Release(), path,
                                                       features, lock_wait);
  // The mask is the device's, for every run: set under the lock.
  if (emitters != kAllEmitters) transmitter->ChooseEmitters(emitters);
  return transmitter;
}

LircTransmitter::LircTransmitter(int fd, std::string path, uint32_t features,
                                 std::chrono::milliseconds lock_wait)
    : fd_(fd),
      path_(std::move(path)),
      features_(features),
      lock_wait_(lock_wait),
      max_values_(kMaxValuesPerWrite) {}

LircTransmitter::~LircTransmitter() {
  if (fd_ >= 0) close(fd_);  // and with it the lock
}

// flock, not a lock file: it meets every other opener of the same device
// node (also through a udev symlink) and goes with the process, however
// the run ends.
void LircTransmitter::Lock() {
  if (locked_) return;
  const int error = LockWithin(fd_, lock_wait_);
  if (error == EWOULDBLOCK)
    throw TransmitError(
        path_ + " is still in use by another run (another zapline "
            "sending through it) after " + SecondsText(lock_wait_) +
            ": wait for it to finish and try again; \"fuser -v " + path_ +
            "\" shows which process holds it",
        EBUSY);
  if (error != 0)
    throw TransmitError(DeviceErrorText(path_, error, "lock"), error);
  locked_ = true;
}

int LircTransmitter::Request(unsigned long request, uint32_t value,
                             const char* what) {
  const int64_t deadline =
      MonotonicNs() + int64_t{kBusyTransmittingWait.count()} * 1000000;
  while (true) {
    uint32_t argument = value;
    // Some drivers answer with the value they set: that is success too.
    const int answer = ioctl(fd_, request, &argument);
    if (answer >= 0) return answer;
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EBUSY && MonotonicNs() < deadline) {
      // A driver that is transmitting (for another program: ours waits
      // for its own writes) takes no set-up until it has finished.
      SleepMillis(5);
      continue;
    }
    if (error == EBUSY)
      throw TransmitError(
          path_ + " stayed busy transmitting for " +
              SecondsText(kBusyTransmittingWait) + " (another program, such as "
              "ir-ctl or lircd, is sending through it), so its " + what +
              " could not be set: try again when it has finished",
          error);
    if (error == EINVAL)
      throw TransmitError(path_ + " refused the " + what + " " +
                              std::to_string(value) +
                              ": its driver cannot send this signal",
                          error);
    throw TransmitError(
        DeviceErrorText(path_, error, std::string("set the ") + what + " of"),
        error);
  }
}

void LircTransmitter::ChooseEmitters(int32_t emitters) {
  Lock();
  const uint32_t mask = static_cast<uint32_t>(emitters);
  // A mask naming emitters the device lacks is answered with the number
  // of emitters it has, and nothing is changed.
  const int count = Request(LIRC_SET_TRANSMITTER_MASK, mask, "emitter mask");
  const uint32_t present =
      count >= 32 ? ~uint32_t{0} : (uint32_t{1} << count) - 1;
  if (count <= 0 || (mask & ~present) == 0) return;
  throw TransmitError(
      path_ + " has " + std::to_string(count) +
          (count == 1 ? " emitter" : " emitters") + ", but the mask " +
          std::to_string(mask) + " names " + EmitterList(mask & ~present) +
          ", which it does not have: use a mask of 1 to " +
          std::to_string(present) + " (1 = the first emitter)",
      EINVAL);
}

void LircTransmitter::Send(const IrSignal& signal) {
  // Cut first: a signal that cannot go out is refused before the device is
  // touched.
  std::vector<LircWrite> pieces =
      CutIntoWrites(signal.durations, max_values_);
  // Unmodulated light: only a device that can set its carrier can be told
  // to switch it off.
  if (signal.carrier_hz == 0 && !(features_ & LIRC_CAN_SET_SEND_CARRIER))
    throw TransmitError(path_ +
                        " cannot switch its carrier off, so it cannot send "
                        "an unmodulated signal (Pronto 0100, carrier 0): "
                        "learn the signal as a modulated one");
  Lock();

  if (features_ & LIRC_CAN_SET_SEND_CARRIER)
    Request(LIRC_SET_SEND_CARRIER, signal.carrier_hz, "carrier");
  // Without a duty cycle of its own the signal goes out at the device's,
  // which the user may have chosen (ir-ctl -D).
  if (signal.duty_cycle_percent != 0 &&
      (features_ & LIRC_CAN_SET_SEND_DUTY_CYCLE))
    Request(LIRC_SET_SEND_DUTY_CYCLE, signal.duty_cycle_percent, "duty cycle");

  size_t offset = 0;  // where in signal.durations the next piece begins
  size_t next = 0;
  while (next < pieces.size()) {
    const LircWrite& piece = pieces[next];
    const size_t bytes = piece.values.size() * sizeof(uint32_t);
    uint64_t length = 0;
    for (uint32_t value : piece.values) length += value;
    const int64_t start = MonotonicNs();
    ssize_t wrote;
    do {
      wrote = write(fd_, piece.values.data(), bytes);
    } while (wrote < 0 && errno == EINTR);
    if (wrote < 0) {
      const int error = errno;
      if (error == EINVAL &&
          piece.values.size() > kOldKernelMaxValuesPerWrite &&
          max_values_ > kOldKernelMaxValuesPerWrite) {
        // A kernel before 5.3: go on from this piece in writes it takes,
        // and keep to them for the rest of the run.
        max_values_ = kOldKernelMaxValuesPerWrite;
        const std::vector<uint32_t> rest(signal.durations.begin() + offset,
                                         signal.durations.end());
        try {
          pieces = CutIntoWrites(rest, max_values_);
        } catch (const TransmitError& cut) {
          throw TransmitError(path_ + " takes at most " +
                                  std::to_string(max_values_) +
                                  " values per write (a kernel before 5.3), "
                                  "and " + cut.what(),
                              EINVAL);
        }
        next = 0;
        continue;
      }
      if (error == EINVAL)
        throw TransmitError(
            path_ + " refused to send " + std::to_string(piece.values.size()) +
                " pulses and spaces lasting " + std::to_string(length) +
                " microseconds: its driver cannot send a signal this long or "
                "this varied; shorten the definition",
            error);
      throw TransmitError(DeviceErrorText(path_, error, "send through"),
                          error);
    }
    if (static_cast<size_t>(wrote) != bytes)
      throw TransmitError(path_ + " sent only " +
                          std::to_string(wrote / sizeof(uint32_t)) + " of " +
                          std::to_string(piece.values.size()) +
                          " pulses and spaces: try again");
    // The kernel returns after the signal, rounded up to its tick; the
    // silence is timed from when the light began.
    last_pulse_end_ns_ = start + static_cast<int64_t>(length) * 1000;
    const int64_t quiet_until =
        last_pulse_end_ns_ + static_cast<int64_t>(piece.gap_after_micros) * 1000;
    // A press is finished whole, but the silence after it is cut short when
    // the run is stopped: the hold the run then waits out counts from the
    // last pulse, and a long gap would only delay the stop.
    if (next + 1 == pieces.size())
      SleepUntilNsUnlessStopped(quiet_until);
    else
      SleepUntilNs(quiet_until);
    offset += piece.values.size() + 1;
    ++next;
  }
}

void LircTransmitter::KeepQuiet(uint32_t micros) {
  if (last_pulse_end_ns_ != 0)
    SleepUntilNs(last_pulse_end_ns_ + static_cast<int64_t>(micros) * 1000);
}

bool CanSendPulses(const std::string& path) {
  FdGuard fd(OpenDevice(path));
  uint32_t features = 0;
  return fd.Get() >= 0 && GetFeatures(fd.Get(), &features) &&
         (features & LIRC_CAN_SEND_PULSE) != 0;
}

}  // namespace zapline::ir::transmitters
