#ifndef ZAPLINE_IR_TRANSMITTERS_OPEN_TRANSMITTER_H_
#define ZAPLINE_IR_TRANSMITTERS_OPEN_TRANSMITTER_H_

// The transmitters: what sends a run's presses, each a Transmitter
// (transmitter.h): the kernel's LIRC devices (lirc_transmitter.h, with the
// kernel's write rules in lirc_writes.h and the device list in
// lirc_devices.h) and the capture file (capture.h); beside them the
// client of the LIRC daemon (lircd_client.h), which sends the remotes it
// has loaded by name rather than pulses. The next transmitter goes here
// too. This room may use the signal (ir/) and the system's
// calls (posix_io.h), nothing of the protocols or the databases: it sends
// pulses and spaces, whatever made them. Its door is this header: the
// name rule and the one function that opens what a name stands for.

#include <memory>
#include <string>

#include "ir/transmitters/transmitter.h"

namespace zapline::ir::transmitters {

// What a RedRat3 name stands for:
//  - "lircN" (N digits): the LIRC device /dev/lircN;
//  - a path beginning with "/dev/": that LIRC device (udev's symbolic
//    links such as /dev/lirc-tx included);
//  - "lircd", "lircd:/path/to/socket", "lircd:HOST[:PORT]": the LIRC
//    daemon (ParseLircdName; path is the name itself);
//  - any other name containing a "/": a capture file, appended to;
//  - anything else is refused.
enum class NameKind { kLircDevice, kLircDaemon, kCaptureFile, kInvalid };
NameKind ClassifyName(const std::string& name, std::string* path);

// Opens what `name` stands for (the rule above): a LIRC device or a
// capture; the daemon is reached through LircdClient. Throws
// TransmitError.
std::unique_ptr<Transmitter> OpenTransmitter(const std::string& name);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_OPEN_TRANSMITTER_H_
