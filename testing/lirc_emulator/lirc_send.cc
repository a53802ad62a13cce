// Sends signal definitions through a LIRC device with LircTransmitter, as
// the components do, for tests that need our transmitter in processes of
// its own (under the emulator, two at once):
//   zapline_lirc_send [--lock-wait MS] [--emitters MASK] DEVICE DEFINITION...
// Each DEFINITION is one press. Exit 0 when all went out; 1 with the
// message on stderr when one did not; 2 for a wrong command line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ir/protocols/scancode.h"
#include "ir/transmitters/lirc_transmitter.h"

int main(int argc, char** argv) {
  using zapline::ir::transmitters::kAllEmitters;
  std::chrono::milliseconds lock_wait =
      zapline::ir::transmitters::kDeviceLockWait;
  int32_t emitters = kAllEmitters;
  int arg = 1;
  for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
    const long value = std::strtol(argv[arg + 1], nullptr, 10);
    if (std::strcmp(argv[arg], "--lock-wait") == 0) {
      lock_wait = std::chrono::milliseconds(value);
    } else if (std::strcmp(argv[arg], "--emitters") == 0) {
      emitters = static_cast<int32_t>(value);
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[arg]);
      return 2;
    }
  }
  if (arg >= argc) {
    std::fprintf(stderr,
                 "usage: %s [--lock-wait MS] [--emitters MASK] DEVICE "
                 "DEFINITION...\n",
                 argv[0]);
    return 2;
  }
  try {
    std::vector<zapline::ir::IrSignal> presses;
    for (int i = arg + 1; i < argc; ++i)
      presses.push_back(zapline::ir::protocols::ParseDefinition(argv[i]));
    const auto device = zapline::ir::transmitters::LircTransmitter::Open(
        argv[arg], emitters, lock_wait);
    for (const zapline::ir::IrSignal& press : presses) device->Send(press);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
