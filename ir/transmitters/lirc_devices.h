#ifndef ZAPLINE_IR_TRANSMITTERS_LIRC_DEVICES_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRC_DEVICES_H_

#include <functional>
#include <string>
#include <vector>

namespace zapline::ir::transmitters {

struct LircDevice {
  int number;        // N of lircN
  std::string path;  // its device node, normally /dev/lircN

  bool operator==(const LircDevice& other) const {
    return number == other.number && path == other.path;
  }
};

// The LIRC devices the kernel lists: every lircN folder inside the remote
// controllers of `class_rc` (/sys/class/rc/rc*/lirc*), with its node under
// `dev` (DEVNAME from its uevent, else lircN), ordered by N. No sysfs file
// tells a transmitter from a receiver: `usable` decides, normally by
// opening the node (CanSendPulses).
std::vector<LircDevice> ListLircDevices(
    const std::string& class_rc, const std::string& dev,
    const std::function<bool(const std::string& path)>& usable);

// The transmit-capable devices of this machine.
std::vector<LircDevice> ListTransmitters();

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRC_DEVICES_H_
