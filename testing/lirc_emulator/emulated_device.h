#ifndef ZAPLINE_TESTING_LIRC_EMULATOR_EMULATED_DEVICE_H_
#define ZAPLINE_TESTING_LIRC_EMULATOR_EMULATED_DEVICE_H_

// A LIRC transmitter for tests on machines that have none: programs run
// through EmulatedDevice::Run get the emulator library (lirc_emulator.c)
// preloaded, which answers open/stat/ioctl/write for Path() with the
// kernel's rules and logs every write. The test process itself is not
// emulated: what it sends goes through a program it runs.

#include <linux/lirc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zapline::peers {

// What the emulated device is like; the defaults are a kernel of 5.3 or
// later with a two-emitter transmitter that can set everything.
struct DeviceBehaviour {
  std::string path = "/dev/lirc9";
  // Values one write may hold: 1023 since Linux 5.3, 255 before.
  size_t max_values = 1023;
  int emitters = 2;
  uint32_t features = LIRC_CAN_SEND_PULSE | LIRC_CAN_SET_SEND_CARRIER |
                      LIRC_CAN_SET_SEND_DUTY_CYCLE |
                      LIRC_CAN_SET_TRANSMITTER_MASK;
  // Setting the carrier or duty cycle answers the value set (some
  // drivers do) instead of 0.
  bool positive_setup_answers = false;
  // Set-up requests answer EBUSY while a write transmits (winbond-cir)
  // instead of waiting for it.
  bool busy_while_sending = false;
  // Opening the device fails with this errno (EACCES: no permission).
  int open_error = 0;
  // Only write access is granted: opening for reading is EACCES.
  bool write_only = false;
  // A write returns after its signal rounded up to whole ticks, as the
  // kernel's schedule_timeout does (4 ms: HZ=250).
  uint32_t tick_micros = 4000;
};

struct WriteRecord {
  int pid;
  // CLOCK_MONOTONIC: when the signal began, and when the write returned
  // (the signal's end rounded up to a tick); the light ends at
  // start_ns + the values' sum.
  int64_t start_ns, end_ns;
  // When the writer last read CLOCK_MONOTONIC before the write (start_ns
  // if it had not): where a sender times the silence after it from.
  int64_t clock_read_ns;
  // The device's settings the write was sent with.
  uint32_t carrier, duty_cycle, mask;
  std::vector<uint32_t> values;
  int error;  // 0, or the errno the write was refused with

  // The sum of the values, in nanoseconds.
  int64_t SignalNs() const;
};

class EmulatedDevice {
 public:
  // A fresh backing folder per object, removed when it ends.
  explicit EmulatedDevice(DeviceBehaviour behaviour = {});
  ~EmulatedDevice();
  EmulatedDevice(const EmulatedDevice&) = delete;
  EmulatedDevice& operator=(const EmulatedDevice&) = delete;

  // Runs argv (argv[0] looked up on PATH) with the emulator preloaded,
  // waits, returns its exit status (128 + N for signal N); stdout and
  // stderr into *output when given. extra_env: "NAME=value" entries.
  int Run(const std::vector<std::string>& argv, std::string* output = nullptr,
          const std::vector<std::string>& extra_env = {}) const;

  // Starts argv as Run does, without waiting: Wait(pid) ends it.
  int Start(const std::vector<std::string>& argv,
            const std::vector<std::string>& extra_env = {}) const;
  static int Wait(int pid);

  // The variables that preload the emulator for this device.
  std::vector<std::string> Environment() const;

  std::vector<WriteRecord> Writes() const;  // every write so far, in order
  void ClearLog() const;
  // The device transmits, as for another program, until
  // StopTransmitting(): writes wait, and set-up requests wait too or, with
  // busy_while_sending, are answered EBUSY.
  void StartTransmitting() const;
  void StopTransmitting() const;

  // Carrier, duty cycle and mask as the device holds them now.
  void Settings(uint32_t* carrier, uint32_t* duty_cycle,
                uint32_t* mask) const;
  const std::string& Path() const { return behaviour_.path; }
  const std::string& Folder() const { return folder_; }

 private:
  DeviceBehaviour behaviour_;
  std::string folder_;
  mutable int transmitting_fd_ = -1;
};

}  // namespace zapline::peers

#endif  // ZAPLINE_TESTING_LIRC_EMULATOR_EMULATED_DEVICE_H_
