/*
 * Decides from its spelling alone what a transmitter name stands for, and opens it. ClassifyName
 * tries the forms in a fixed order and OpenTransmitter switches on the result, throwing
 * TransmitError for the daemon and for names of no known form.
 */
#include "ir/transmitters/open_transmitter.h"

#include <cerrno>

#include "ir/transmitters/capture.h"
#include "ir/transmitters/lirc_transmitter.h"
#include "ir/transmitters/lircd_client.h"
#include "text/escape.h"

namespace zapline::ir::transmitters {

using text::Quoted;
using text::Shown;

NameKind ClassifyName(const std::string& name, std::string* path) {
  // "lirc0" passes; "lirc" is too short, and "lircd" fails on its "d" and goes on to the daemon
  // test.
  if (name.size() > 4 && name.compare(0, 4, "lirc") == 0 &&
      name.find_first_not_of("0123456789", 4) == std::string::npos) {
    *path = "/dev/" + name;
    return NameKind::kLircDevice;
  }
  if (name.compare(0, 5, "/dev/") == 0 && name.size() > 5) {
    *path = name;
    return NameKind::kLircDevice;
  }
  LircdAddress daemon;
  // This must come before the test for a slash, or "lircd:/path/to/socket" would be taken for a
  // capture file.
  if (ParseLircdName(name, &daemon)) {
    *path = name;
    return NameKind::kLircDaemon;
  }
  // A bare "/dev/" also ends up here, as the device test wants something after it.
  if (name.find('/') != std::string::npos) {
    *path = name;
    return NameKind::kCaptureFile;
  }
  path->clear();
  return NameKind::kInvalid;
}

std::unique_ptr<Transmitter> OpenTransmitter(const std::string& name) {
  std::string path;
  switch (ClassifyName(name, &path)) {
    case NameKind::kLircDevice:
      return LircTransmitter::Open(path, kAllEmitters);
    case NameKind::kCaptureFile:
      return std::make_unique<CaptureTransmitter>(path);
    case NameKind::kLircDaemon:
      throw TransmitError(Shown(name) +
                              " sends the remotes it has loaded by name, "
                              "not pulses: reach it with LircdClient",
                          EINVAL);
    case NameKind::kInvalid:
      break;
  }
  throw TransmitError("no RedRat3 called " + Quoted(name) +
                      ": name a LIRC device (lirc0 or /dev/lirc0), the "
                      "LIRC daemon (lircd, lircd:/path/to/socket or "
                      "lircd:HOST:PORT) or a capture file (a path with a /, "
                      "such as ~/zapline-capture.txt)",
                      EINVAL);
}

}  // namespace zapline::ir::transmitters
